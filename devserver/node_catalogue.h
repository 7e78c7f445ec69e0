#pragma once

#include "latency_shaper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <vector>

class Database;
class NodeListener;
struct ServerOptions;

struct CatalogueNode {
    QString id;
    QString region;
    QString nameZh;
    QString nameEn;
    int delayMs = 0;
    QString status;
    NodeListener *listener = nullptr;

    QJsonObject toJson() const;
};

// The node list: one entry per region, each with a stable id and an up/down
// status kept in the database, and a live listener per node.
class NodeCatalogue : public QObject {
    Q_OBJECT
public:
    NodeCatalogue(Database &db, QObject *parent = nullptr);

    // Opens the listeners (on the ports after the HTTP port when free) and
    // adds the regions' delays when the machine allows it, saying on the
    // console what it did.
    void open(const ServerOptions &options, quint16 httpPort);

    static constexpr int maxNodes = 15;

    // Finds a node by its id or, ignoring case, its region code.
    CatalogueNode *find(const QString &idOrRegion);
    const std::vector<CatalogueNode> &nodes() const { return _nodes; }
    QJsonArray toJson() const;

    void setStatus(CatalogueNode &node, const QString &status);

private:
    void _shape(bool wanted, quint16 httpPort);

    Database &_db;
    std::vector<CatalogueNode> _nodes;
    LatencyShaper _shaper;
    bool _shaped = false;
};
