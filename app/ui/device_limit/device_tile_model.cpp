/*
 * Serves DeviceTile rows to QML under the role names below and takes new lists through setTiles. A
 * list whose uuids differ from the current ones in count or order resets the whole model.
 * Otherwise only the rows whose contents changed are reported through dataChanged.
 */
#include "ui/device_limit/device_tile_model.h"

int DeviceTileModel::rowCount(const QModelIndex &parent) const
{
    // A list model has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : int(_tiles.size());
}

QVariant DeviceTileModel::data(const QModelIndex &index, int role) const
{
    // An index outside the rows, or one with a parent, yields an empty QVariant instead of reading
    // past the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeviceTile &tile = _tiles.at(index.row());
    switch (role) {
    case UuidRole:
        return tile.uuid;
    case NameRole:
        return tile.name;
    case StatusRole:
        return tile.status;
    case OnlineRole:
        return tile.online;
    case IconRole:
        return tile.icon;
    case IsLocalRole:
        return tile.isLocal;
    case IsRemovingRole:
        return tile.isRemoving;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceTileModel::roleNames() const
{
    return {{UuidRole, "uuid"},
            {NameRole, "name"},
            {StatusRole, "status"},
            {OnlineRole, "online"},
            {IconRole, "icon"},
            {IsLocalRole, "isLocal"},
            {IsRemovingRole, "isRemoving"}};
}

void DeviceTileModel::setTiles(QList<DeviceTile> tiles)
{
    // Rows count as the same only when the uuids match position by position: a list [b, a] after
    // [a, b] holds the same devices but still resets.
    const bool sameRows =
        tiles.size() == _tiles.size() &&
        std::equal(tiles.cbegin(), tiles.cend(), _tiles.cbegin(),
                   [](const DeviceTile &a, const DeviceTile &b) { return a.uuid == b.uuid; });
    if (!sameRows) {
        beginResetModel();
        _tiles = std::move(tiles);
        endResetModel();
        return;
    }
    // Each differing row gets its own dataChanged, with no role list, so every role of that row is
    // reread.
    for (int row = 0; row < tiles.size(); ++row) {
        if (tiles.at(row) == _tiles.at(row))
            continue;
        _tiles[row] = tiles.at(row);
        emit dataChanged(index(row), index(row));
    }
}
