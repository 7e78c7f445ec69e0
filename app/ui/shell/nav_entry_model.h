#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One destination as a sidebar entry or a tab draws it.
struct NavEntry {
    // The view's name, which views pass back to navigate.
    QString name;
    QString label;
    // The icon's name in the app's icon set.
    QString icon;
    bool selected = false;

    bool operator==(const NavEntry &) const = default;
};

// The sidebar's entries or the mobile tabs, in order. Labels and the selected
// entry change in place; the list itself never changes length.
class NavEntryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigation")

public:
    enum Role { NameRole = Qt::UserRole + 1, LabelRole, IconRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<NavEntry> &entries() const { return _entries; }
    void setEntries(const QList<NavEntry> &entries);

private:
    QList<NavEntry> _entries;
};
