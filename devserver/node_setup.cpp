/*
 * Picks the factory the catalogue uses to make node servers, along with the certificate, if any.
 * Echo listeners are chosen when asked for, when v2ray or v2ctl is not on PATH, or when the
 * certificate can be neither loaded nor made. Each choice is printed with its reason.
 */
#include "node_setup.h"

#include "console.h"
#include "node_engine.h"
#include "node_listener.h"
#include "server_options.h"

#include <QStandardPaths>

namespace {

NodeCatalogue::Servers echoListeners(const QString &reason)
{
    consoleLine(QStringLiteral("nodes: ") + reason +
                QStringLiteral("; nodes are plain echo listeners handing out the simulated "
                               "engine's configuration: latency probes work, tunnels do not"));
    // Echo mode carries no certificate, which is what makes connect hand out the simulated
    // configuration.
    return {[](const QString &, int) -> NodeServer * { return new NodeListener; }, std::nullopt};
}

} // namespace

NodeCatalogue::Servers nodeServers(const ServerOptions &options, NodeCredentials &credentials)
{
    if (options.echoNodes)
        return echoListeners(QStringLiteral("--echo-nodes given"));
    const QString engine = QStandardPaths::findExecutable(QStringLiteral("v2ray"));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("v2ctl"));
    if (engine.isEmpty() || tool.isEmpty())
        return echoListeners(
            QStringLiteral("v2ray is not installed (install the Debian package v2ray)"));
    const auto made = NodeCertificate::loadOrMake(options.dataDir, tool);
    if (const auto *problem = std::get_if<QString>(&made))
        return echoListeners(*problem);
    consoleLine(QStringLiteral("nodes: each runs %1, VLESS over TLS with the certificate of %2 "
                               "(kept in %3), and fetches on this machine from 127.0.1.N")
                    .arg(engine, QLatin1String(NodeCertificate::serverName), options.dataDir));
    const NodeCertificate certificate = std::get<NodeCertificate>(made);
    // Each engine sends through 127.0.1.N, where N is the node index plus one, so index 0 uses
    // 127.0.1.1. credentials is captured by reference and must outlive the factory.
    return {[engine, certificate, &credentials](const QString &region, int index) -> NodeServer * {
                return new NodeEngine(region, engine, QStringLiteral("127.0.1.%1").arg(index + 1),
                                      certificate, credentials);
            },
            certificate};
}
