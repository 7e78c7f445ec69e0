// The catalogue reply (GET /v1/nodes), as the node list reads it: only
// DecodeError may come out, and what parses survives the latency merge.

#include "models/node.h"
#include "models/node_list.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QList<Node> nodes = Node::listFromReply(body);
        const QList<Node> merged = mergePings(nodes, nodes);
        for (const Node &node : merged)
            node.pingLabel();
    } catch (const DecodeError &) {
    }
    return 0;
}
