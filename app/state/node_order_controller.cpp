/*
 * Keeps the favourite node ids and the node sort order, loading both from the preferences once in
 * the constructor and writing each change back after emitting its signal. Favourites are stored as
 * one sorted text with one id per line. favouritesFrom parses that text back, keeping only ids
 * that storableId accepts and stopping at maxFavourites. The sort is stored as "latency" or
 * "catalogue".
 */
#include "state/node_order_controller.h"

#include "platform/preferences.h"
#include "util/printable.h"

namespace {

const QString latencyText = QStringLiteral("latency");
const QString catalogueText = QStringLiteral("catalogue");

} // namespace

NodeOrderController::NodeOrderController(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , _preferences(preferences)
{
    if (!_preferences)
        return;
    if (const auto stored = _preferences->textValue(favouritesKey))
        _favourites = favouritesFrom(*stored);
    // Any other stored text, or none at all, leaves the catalogue order.
    if (_preferences->textValue(sortKey) == latencyText)
        _sort = NodeSort::latency;
}

bool NodeOrderController::storableId(const QString &id)
{
    // An empty id is refused, so blank lines and a trailing newline in the stored text add
    // nothing.
    if (id.isEmpty() || id.size() > maxIdLength)
        return false;
    // Nothing that would break a line of the stored list.
    return printable(id) == id;
}

QString NodeOrderController::favouritesText(const QSet<QString> &ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    // One text for one set, whatever the hash order of this run.
    sorted.sort();
    return sorted.join(QLatin1Char('\n'));
}

QSet<QString> NodeOrderController::favouritesFrom(const QString &text)
{
    QSet<QString> ids;
    // Splitting stops at the cap: a huge stored text costs no more than that.
    qsizetype from = 0;
    // The <= lets the segment after the last newline be read. Example: "a\n\nb" splits into "a",
    // "" and "b" and keeps a and b; an empty text yields one empty id, which is dropped.
    while (from <= text.size() && ids.size() < maxFavourites) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        const QString id = text.mid(from, end - from);
        if (storableId(id))
            ids.insert(id);
        // When no newline was found, this moves past the end of the text and ends the loop.
        from = end + 1;
    }
    return ids;
}

void NodeOrderController::setFavourite(const QString &id, bool favourite)
{
    if (!storableId(id) || favourite == _favourites.contains(id))
        return;
    // Adding past the cap is ignored, which keeps the stored list within what favouritesFrom reads
    // back.
    if (favourite && _favourites.size() >= maxFavourites)
        return;
    if (favourite)
        _favourites.insert(id);
    else
        _favourites.remove(id);
    // Watchers hear the change before it is written; the result of setText is not checked, so the
    // change stays in memory either way.
    emit favouritesChanged();
    if (_preferences)
        _preferences->setText(favouritesKey, favouritesText(_favourites));
}

void NodeOrderController::setSort(NodeSort sort)
{
    if (sort == _sort)
        return;
    _sort = sort;
    emit sortChanged();
    if (_preferences)
        _preferences->setText(sortKey, sort == NodeSort::latency ? latencyText : catalogueText);
}
