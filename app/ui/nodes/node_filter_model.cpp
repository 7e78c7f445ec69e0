/*
 * Keeps a searched and reordered view of the catalogue as a list of catalogue rows, with the id
 * each one had. _refilter searches the catalogue, orders the matches with orderedRows and hands
 * the result to _apply. _apply compares the new ids with the shown ones and reports the difference
 * as one move, one sorting layout change, or a removal followed by an insertion. _positions maps
 * each catalogue row back to its row here. _onSourceDataChanged uses that map to pass catalogue
 * changes on, and it decides whether they call for a new search.
 */
#include "ui/nodes/node_filter_model.h"

#include "ui/nodes/list_splice.h"
#include "ui/nodes/node_catalogue_model.h"

#include <QHash>
#include <algorithm>

NodeFilterModel::NodeFilterModel(NodeCatalogueModel *source, QObject *parent)
    : QAbstractListModel(parent)
    , _source(source)
{
    // Insertions, removals and resets change which catalogue rows exist, so each one rebuilds the
    // list; data changes are handled on their own below.
    connect(source, &QAbstractItemModel::rowsInserted, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::modelReset, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::dataChanged, this, &NodeFilterModel::_onSourceDataChanged);
    // The first call starts from no rows shown, so only an insertion can follow.
    _refilter();
}

int NodeFilterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant NodeFilterModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Every role is read from the catalogue, at the catalogue row kept for this row.
    return _source->data(_source->index(_rows.at(index.row())), role);
}

QHash<int, QByteArray> NodeFilterModel::roleNames() const
{
    return _source->roleNames();
}

void NodeFilterModel::setQuery(const QString &query)
{
    if (query == _query)
        return;
    _query = query;
    _refilter();
}

void NodeFilterModel::setSort(NodeSort sort)
{
    if (sort == _sort)
        return;
    _sort = sort;
    _refilter();
}

QString NodeFilterModel::_needle() const
{
    // Example: "  " gives no needle and keeps every row, while " Tok" is searched as " tok", with
    // its leading space kept.
    return _query.trimmed().isEmpty() ? QString() : _query.toLower();
}

bool NodeFilterModel::_matches(int row, const QString &needle) const
{
    return needle.isEmpty() || _source->searchText(row).contains(needle);
}

void NodeFilterModel::_refilter()
{
    const QString needle = _needle();
    QList<int> matched;
    const int count = _source->rowCount();
    matched.reserve(count);
    for (int row = 0; row < count; ++row) {
        if (_matches(row, needle))
            matched.append(row);
    }
    // Matches are collected in catalogue order; orderedRows then puts the starred ones first and
    // orders each group.
    QList<int> rows = orderedRows(_source->nodes(), matched, _source->favourites(), _sort);
    QList<QString> ids;
    ids.reserve(rows.size());
    for (int row : std::as_const(rows))
        ids.append(_source->node(row).id);
    _apply(std::move(rows), std::move(ids));
}

void NodeFilterModel::_apply(QList<int> rows, QList<QString> ids)
{
    // As used here, the splice covers old rows first..last and new rows first..first+inserted-1;
    // the rows before and after it are the same in both lists.
    const ListSplice splice = spliceBetween(_ids, ids);
    const qsizetype first = splice.first;
    const qsizetype last = splice.first + splice.removed - 1;
    const auto same = [&](qsizetype from, qsizetype to, qsizetype shift) {
        for (qsizetype i = from; i <= to; ++i) {
            if (_ids.at(i) != ids.at(i + shift))
                return false;
        }
        return true;
    };
    // One row that changed place, the rows between shifted by one.
    const bool oneMove = splice.removed > 1 && splice.removed == splice.inserted;
    // Example: ids A B C D becoming A D B C give first 1 and last 3. D went up from row 3 to row 1
    // and B and C each slid down one, so a single move of row 3 to before row 1 is reported.
    if (oneMove && ids.at(first) == _ids.at(last) && same(first, last - 1, 1)) {
        beginMoveRows({}, int(last), int(last), {}, int(first));
        _rows = std::move(rows);
        _ids = std::move(ids);
        endMoveRows();
    } else if (oneMove && ids.at(last) == _ids.at(first) && same(first + 1, last, -1)) {
        // The opposite case: A B C D becoming A C D B moves row 1 down. Qt takes the destination
        // as the old row it goes before, hence last + 1.
        beginMoveRows({}, int(first), int(first), {}, int(last + 1));
        _rows = std::move(rows);
        _ids = std::move(ids);
        endMoveRows();
    } else if (QHash<QString, int> rowOf =
                   oneMove ? _rowsOfSameIds(ids, first, last) : QHash<QString, int>();
               !rowOf.isEmpty()) {
        // The same rows in another order (the order changed): a view keeps
        // its delegates and reads them again, instead of making them anew.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Persistent indexes outside the splice keep their rows; those inside follow their id to
        // its new row through rowOf.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &index : before) {
            const int row = index.row();
            after.append(row < first || row > last ? index
                                                   : this->index(rowOf.value(_ids.at(row))));
        }
        _rows = std::move(rows);
        _ids = std::move(ids);
        // The indexes are remapped only once the new lists are in place, between the two layout
        // signals.
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    } else {
        // Inside each step the rows read back are those of that step, at the
        // catalogue rows they have now.
        if (splice.removed > 0) {
            // Example: old A B C and new A X Y C. The removal leaves A C, and then X and Y are
            // inserted at row 1.
            beginRemoveRows({}, int(first), int(last));
            const qsizetype after = first + splice.inserted;
            _rows = rows.first(first) + rows.sliced(after);
            _ids = ids.first(first) + ids.sliced(after);
            endRemoveRows();
        }
        if (splice.inserted > 0) {
            beginInsertRows({}, int(first), int(first + splice.inserted - 1));
            _rows = rows;
            _ids = ids;
            endInsertRows();
        }
        // When both counts are zero nothing is signalled, but the catalogue rows behind the same
        // ids may have shifted, so the lists are still replaced.
        _rows = std::move(rows);
        _ids = std::move(ids);
    }
    // Rebuilt after every kind of change, moves and layout changes included, and sized to the
    // catalogue so that every catalogue row has an entry.
    _positions.fill(-1, _source->rowCount());
    for (qsizetype i = 0; i < _rows.size(); ++i)
        _positions[_rows.at(i)] = int(i);
}

QHash<QString, int> NodeFilterModel::_rowsOfSameIds(const QList<QString> &ids, qsizetype first,
                                                    qsizetype last) const
{
    // The new place of each id in the range, or nothing when the range holds
    // other ids than before: with no id twice, every old id found means the
    // same set.
    QHash<QString, int> rowOf;
    rowOf.reserve(last - first + 1);
    for (qsizetype i = first; i <= last; ++i)
        rowOf.insert(ids.at(i), int(i));
    // A repeated new id shrinks the hash, the two sets cannot be matched one to one, and so no
    // layout change is tried.
    if (rowOf.size() != last - first + 1)
        return {};
    for (qsizetype i = first; i <= last; ++i) {
        if (!rowOf.contains(_ids.at(i)))
            return {};
    }
    return rowOf;
}

bool NodeFilterModel::_matchChanged(int first, int last) const
{
    const QString needle = _needle();
    for (int row = first; row <= last; ++row) {
        // Whether a row shows is read from _positions, which reflects the last search.
        if (_matches(row, needle) != (_positions.value(row, -1) >= 0))
            return true;
    }
    return false;
}

void NodeFilterModel::_onSourceDataChanged(const QModelIndex &topLeft,
                                           const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A node's names may have changed, and with them whether it matches; the
    // catalogue is searched again only when one of these rows now answers
    // the search differently. A star, or a latency while the latency orders
    // the rows, may move rows.
    const bool reorders =
        roles.contains(NodeCatalogueModel::FavouriteRole) ||
        (_sort == NodeSort::latency && roles.contains(NodeCatalogueModel::PingLabelRole));
    // An empty role list means any role may have changed, names included, so only then are the
    // rows checked against the search. Other named roles leave the rows where they are.
    if (reorders || (roles.isEmpty() && _matchChanged(topLeft.row(), bottomRight.row())))
        _refilter();
    // This runs after any new search, so the changed catalogue rows are looked up at their current
    // places; rows the search hides are dropped.
    QList<int> shown;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (const int at = _positions.value(row, -1); at >= 0)
            shown.append(at);
    }
    std::sort(shown.begin(), shown.end());
    // The sorted rows go to forEachRun, and each first..last it hands back becomes one dataChanged
    // with the same roles.
    forEachRun(shown,
               [&](int first, int last) { emit dataChanged(index(first), index(last), roles); });
}
