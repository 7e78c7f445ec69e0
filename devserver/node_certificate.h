#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <variant>

// The one TLS certificate every node presents, with its private key, as the
// engine's configuration wants them: PEM text split into lines. Made once by
// the engine's own tool (v2ctl cert) and kept in the data folder, readable by
// the owner only, so clients that pinned it keep working across restarts.
struct NodeCertificate {
    // The name the certificate is issued for; clients ask for it in TLS.
    static constexpr const char *serverName = "nodes.velquin.test";

    QJsonArray certificate;
    QJsonArray key;

    bool operator==(const NodeCertificate &) const = default;

    // The certificate in the tool's JSON ({"certificate":[...],"key":[...]}),
    // or nothing when it is not that: both lists of PEM lines, each with its
    // BEGIN and END line, within a size cap.
    static std::optional<NodeCertificate> fromJson(const QByteArray &text);

    // The certificate kept in dataDir, made with the tool at v2ctlPath when
    // there is none yet. Yields the reason when neither works.
    static std::variant<NodeCertificate, QString> loadOrMake(const QString &dataDir,
                                                             const QString &v2ctlPath);
};
