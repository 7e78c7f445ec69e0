#include "ui/nodes/node_filter_model.h"

#include "ui/nodes/list_splice.h"
#include "ui/nodes/node_catalogue_model.h"

#include <algorithm>

NodeFilterModel::NodeFilterModel(NodeCatalogueModel *source, QObject *parent)
    : QAbstractListModel(parent)
    , _source(source)
{
    connect(source, &QAbstractItemModel::rowsInserted, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::rowsRemoved, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::modelReset, this, &NodeFilterModel::_refilter);
    connect(source, &QAbstractItemModel::dataChanged, this, &NodeFilterModel::_onSourceDataChanged);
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

QString NodeFilterModel::_needle() const
{
    return _query.trimmed().isEmpty() ? QString() : _query.toLower();
}

bool NodeFilterModel::_matches(int row, const QString &needle) const
{
    return needle.isEmpty() || _source->searchText(row).contains(needle);
}

void NodeFilterModel::_refilter()
{
    const QString needle = _needle();
    QList<int> rows;
    QList<QString> ids;
    const int count = _source->rowCount();
    for (int row = 0; row < count; ++row) {
        if (_matches(row, needle)) {
            rows.append(row);
            ids.append(_source->node(row).id);
        }
    }
    const ListSplice splice = spliceBetween(_ids, ids);
    // Inside each step the rows read back are those of that step, at the
    // catalogue rows they have now.
    if (splice.removed > 0) {
        beginRemoveRows({}, int(splice.first), int(splice.first + splice.removed - 1));
        const qsizetype after = splice.first + splice.inserted;
        _rows = rows.first(splice.first) + rows.sliced(after);
        _ids = ids.first(splice.first) + ids.sliced(after);
        endRemoveRows();
    }
    if (splice.inserted > 0) {
        beginInsertRows({}, int(splice.first), int(splice.first + splice.inserted - 1));
        _rows = rows;
        _ids = ids;
        endInsertRows();
    }
    _rows = std::move(rows);
    _ids = std::move(ids);
}

bool NodeFilterModel::_matchChanged(int first, int last) const
{
    const QString needle = _needle();
    for (int row = first; row <= last; ++row) {
        if (_matches(row, needle) != std::binary_search(_rows.cbegin(), _rows.cend(), row))
            return true;
    }
    return false;
}

void NodeFilterModel::_onSourceDataChanged(const QModelIndex &topLeft,
                                           const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A node's names may have changed, and with them whether it matches; the
    // catalogue is searched again only when one of these rows now answers
    // the search differently.
    if (roles.isEmpty() && _matchChanged(topLeft.row(), bottomRight.row()))
        _refilter();
    const auto first = std::lower_bound(_rows.cbegin(), _rows.cend(), topLeft.row());
    const auto last = std::upper_bound(first, _rows.cend(), bottomRight.row());
    if (first == last)
        return;
    emit dataChanged(index(int(first - _rows.cbegin())), index(int(last - _rows.cbegin()) - 1),
                     roles);
}
