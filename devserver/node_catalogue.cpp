/*
 * Keeps one entry for each of the first options.nodes regions of the table, each with an id and a
 * status held in the nodes table and a NodeServer made by the caller's factory. open() runs once
 * the HTTP port is known. It reads or inserts each region's row, starts that node's server, waits
 * for all of them, then asks LatencyShaper to delay each node's port by its region's delay.
 * Afterwards find, toJson and setStatus work on the entries in memory, and setStatus writes to the
 * database as well.
 */
#include "node_catalogue.h"

#include "console.h"
#include "database.h"
#include "node_server.h"
#include "server_options.h"

#include <QUuid>

namespace {

// delayMs is how long the shaper holds what this region's node sends.
struct Region {
    const char *code;
    const char *nameZh;
    const char *nameEn;
    int delayMs;
};

// Delays in the order of what a user in East Asia would see.
const Region regions[NodeCatalogue::maxNodes] = {
    {"HK", "香港", "Hong Kong", 18},
    {"TW", "台湾", "Taiwan", 26},
    {"JP", "日本", "Japan", 34},
    {"KR", "韩国", "South Korea", 41},
    {"SG", "新加坡", "Singapore", 52},
    {"US", "美国", "United States", 148},
    {"CA", "加拿大", "Canada", 172},
    {"GB", "英国", "United Kingdom", 196},
    {"DE", "德国", "Germany", 188},
    {"FR", "法国", "France", 192},
    {"NL", "荷兰", "Netherlands", 185},
    {"AU", "澳大利亚", "Australia", 122},
    {"IN", "印度", "India", 96},
    {"BR", "巴西", "Brazil", 240},
    {"AE", "阿联酋", "United Arab Emirates", 118},
};

// One budget shared by all nodes, not one for each.
constexpr std::chrono::seconds startLimit{15};

} // namespace

// The host is always loopback, and the port is read from the running server, so it is the port the
// server actually got.
QJsonObject CatalogueNode::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("region"), region},
            {QStringLiteral("name_zh"), nameZh},
            {QStringLiteral("name_en"), nameEn},
            {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), server->port()},
            {QStringLiteral("status"), status}};
}

NodeCatalogue::NodeCatalogue(Database &db, QObject *parent)
    : QObject(parent)
    , _db(db)
{
}

void NodeCatalogue::open(const ServerOptions &options, quint16 httpPort, const Servers &servers)
{
    _certificate = servers.certificate;
    for (int i = 0; i < options.nodes; ++i) {
        const Region &region = regions[i];
        const QString code = QString::fromLatin1(region.code);
        QSqlQuery row =
            _db.run(QStringLiteral("SELECT id, status FROM nodes WHERE region = ?"), {code});
        // A new node starts as "up"; a stored row, when there is one, replaces both id and status.
        CatalogueNode node{QString(),
                           code,
                           QString::fromUtf8(region.nameZh),
                           QString::fromUtf8(region.nameEn),
                           region.delayMs,
                           QStringLiteral("up"),
                           servers.make(code, i)};
        // Parented to the catalogue, so the servers are destroyed with it.
        node.server->setParent(this);
        if (row.next()) {
            node.id = row.value(0).toString();
            node.status = row.value(1).toString();
        } else {
            // The id is made once and stored, so a region keeps the same id across restarts on the
            // same data folder.
            node.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            _db.run(QStringLiteral("INSERT INTO nodes (region, id, status) VALUES (?, ?, ?)"),
                    {code, node.id, node.status});
        }
        // For example, HTTP on 8080 gives the third node (i = 2) port 8083. A number past 65535 is
        // passed on as 0.
        const int wanted = httpPort + 1 + i;
        // A node that fails to start stays in the list and is only reported.
        if (!node.server->start(wanted <= 65535 ? quint16(wanted) : 0))
            consoleLine(QStringLiteral("node ") + code + QStringLiteral(": cannot start"));
        _nodes.push_back(node);
    }
    // The nodes serve before anyone is told the server listens.
    const QDeadlineTimer deadline(startLimit);
    // Nodes that did not start are skipped. All waits share one deadline, so a slow early node
    // leaves less time for the rest.
    for (const CatalogueNode &node : _nodes)
        if (node.server->running() && !node.server->waitUntilServing(deadline))
            consoleLine(QStringLiteral("node ") + node.region +
                        QStringLiteral(": does not take connections"));
    // Shaping comes after the servers run, because it keys the delays by the ports they got.
    _shape(options.shapeLatency, httpPort);
    for (const CatalogueNode &node : _nodes)
        consoleLine(QStringLiteral("node %1 %2 (%3) on 127.0.0.1:%4, %5%6")
                        .arg(node.region, node.nameEn, node.id)
                        .arg(node.server->port())
                        .arg(node.status, _shaped ? QStringLiteral(", %1 ms away").arg(node.delayMs)
                                                  : QString()));
}

void NodeCatalogue::_shape(bool wanted, quint16 httpPort)
{
    const QString fallback = QStringLiteral("; nodes answer on plain loopback without added "
                                            "delay (the client will show no latency)");
    if (!wanted) {
        consoleLine(QStringLiteral("latency: shaping switched off") + fallback);
        return;
    }
    QHash<quint16, int> delayByPort;
    for (const CatalogueNode &node : _nodes)
        delayByPort.insert(node.server->port(), node.delayMs);
    // The HTTP port doubles as the netfilter queue number, so two instances on different ports use
    // different queues.
    if (const auto reason = _shaper.enable(delayByPort, httpPort)) {
        consoleLine(QStringLiteral("latency: ") + *reason + fallback);
        return;
    }
    _shaped = true;
    consoleLine(QStringLiteral("latency: what each node sends on loopback waits its region's "
                               "delay in a netfilter queue"));
}

CatalogueNode *NodeCatalogue::find(const QString &idOrRegion)
{
    // For example, both "jp" and "JP" find Japan. The pointer points into _nodes and stays valid
    // only until that vector grows again.
    for (CatalogueNode &node : _nodes)
        if (node.id == idOrRegion || node.region.compare(idOrRegion, Qt::CaseInsensitive) == 0)
            return &node;
    return nullptr;
}

QJsonArray NodeCatalogue::toJson() const
{
    QJsonArray list;
    for (const CatalogueNode &node : _nodes)
        list.append(node.toJson());
    return list;
}

void NodeCatalogue::setStatus(CatalogueNode &node, const QString &status)
{
    // Stored first: a status that could not be kept is not shown either.
    _db.run(QStringLiteral("UPDATE nodes SET status = ? WHERE id = ?"), {status, node.id});
    node.status = status;
}
