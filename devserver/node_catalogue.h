#pragma once

#include "latency_shaper.h"
#include "node_certificate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class Database;
class NodeServer;
struct ServerOptions;

struct CatalogueNode {
    QString id;
    QString region;
    QString nameZh;
    QString nameEn;
    int delayMs = 0;
    QString status;
    NodeServer *server = nullptr;

    QJsonObject toJson() const;
};

// The node list: one entry per region, each with a stable id and an up/down
// status kept in the database, and a live server per node.
class NodeCatalogue : public QObject {
    Q_OBJECT
public:
    // Makes the server of the node with this region code and position.
    using ServerFactory = std::function<NodeServer *(const QString &region, int index)>;
    struct Servers {
        ServerFactory make;
        // The certificate the nodes present; none for echo listeners.
        std::optional<NodeCertificate> certificate;
    };

    NodeCatalogue(Database &db, QObject *parent = nullptr);

    // Starts the nodes' servers (on the ports after the HTTP port when free)
    // and adds the regions' delays when the machine allows it, saying on the
    // console what it did. The catalogue owns the servers.
    void open(const ServerOptions &options, quint16 httpPort, const Servers &servers);

    static constexpr int maxNodes = 15;

    // Finds a node by its id or, ignoring case, its region code.
    CatalogueNode *find(const QString &idOrRegion);
    const std::vector<CatalogueNode> &nodes() const { return _nodes; }
    const std::optional<NodeCertificate> &certificate() const { return _certificate; }
    QJsonArray toJson() const;

    void setStatus(CatalogueNode &node, const QString &status);

private:
    void _shape(bool wanted, quint16 httpPort);

    Database &_db;
    std::vector<CatalogueNode> _nodes;
    std::optional<NodeCertificate> _certificate;
    LatencyShaper _shaper;
    bool _shaped = false;
};
