/*
 * Serves a list of NavEntry records as a flat list model with four roles, updated in place so that
 * only rows whose entry changed are reported.
 */
#include "ui/shell/nav_entry_model.h"

int NavEntryModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant NavEntryModel::data(const QModelIndex &index, int role) const
{
    // Indexes from another model or out of range return an empty value before the row is read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const NavEntry &entry = _entries.at(index.row());
    switch (role) {
    case NameRole:
        return entry.name;
    case LabelRole:
        return entry.label;
    case IconRole:
        return entry.icon;
    case SelectedRole:
        return entry.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> NavEntryModel::roleNames() const
{
    // QML reads the icon role as iconName.
    return {{NameRole, "name"},
            {LabelRole, "label"},
            {IconRole, "iconName"},
            {SelectedRole, "selected"}};
}

void NavEntryModel::setEntries(const QList<NavEntry> &entries)
{
    // A different length resets the whole model, and views rebuild every delegate.
    if (entries.size() != _entries.size()) {
        beginResetModel();
        _entries = entries;
        endResetModel();
        return;
    }
    // Same length: rows are compared with operator== and only those that differ emit dataChanged.
    // A selection moving from row 0 to row 2 reports just those two rows.
    for (qsizetype row = 0; row < entries.size(); ++row) {
        if (entries.at(row) == _entries.at(row))
            continue;
        _entries[row] = entries.at(row);
        emit dataChanged(index(int(row)), index(int(row)));
    }
}
