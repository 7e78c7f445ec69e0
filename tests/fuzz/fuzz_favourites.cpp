// The favourite nodes as the preferences give them back, where anyone may
// have edited the file: every id read is one that could be stored, there
// are no more than the cap, and what is written reads back the same.

#include "state/node_order_controller.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QSet<QString> ids = NodeOrderController::favouritesFrom(text);
    if (ids.size() > NodeOrderController::maxFavourites)
        std::abort();
    for (const QString &id : ids)
        if (!NodeOrderController::storableId(id))
            std::abort();
    if (NodeOrderController::favouritesFrom(NodeOrderController::favouritesText(ids)) != ids)
        std::abort();
    return 0;
}
