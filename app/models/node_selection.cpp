/*
 * Picks the node a connection would use from the catalogue and the selected code, and builds the
 * placeholder returned while the catalogue is empty.
 */
#include "models/node_selection.h"

#include <algorithm>

namespace {

constexpr qint64 unknownLatency = qint64(1) << 30;

// Unknown latency ranks as 2^30, behind any measured latency below that.
qint64 rankedLatency(const Node &node)
{
    return node.hasLatency() ? node.pingMs : unknownLatency;
}

} // namespace

Node placeholderNode()
{
    Node node;
    node.region = QStringLiteral("··");
    node.nameZh = QStringLiteral("加载中");
    node.nameEn = QStringLiteral("Loading");
    return node;
}

Node effectiveNode(const QList<Node> &nodes, const QString &selectedCode)
{
    if (nodes.isEmpty())
        return placeholderNode();
    // For pings 0, 80, 80 the second node wins: the unknown one ranks as 2^30 and min_element
    // keeps the first of the equal pair.
    if (selectedCode == smartSelectCode) {
        // min_element keeps the first of equal elements.
        return *std::min_element(nodes.cbegin(), nodes.cend(), [](const Node &a, const Node &b) {
            return rankedLatency(a) < rankedLatency(b);
        });
    }
    const auto match = std::find_if(nodes.cbegin(), nodes.cend(),
                                    [&](const Node &node) { return node.region == selectedCode; });
    // With no region match the first node in list order is used.
    return match != nodes.cend() ? *match : nodes.first();
}
