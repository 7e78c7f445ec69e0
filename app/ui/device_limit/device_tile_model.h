#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One device as its tile shows it.
struct DeviceTile {
    QString uuid;
    QString name;
    QString status;
    bool online = false;
    QString icon;
    // The device that runs this client: it cannot be removed from here.
    bool isLocal = false;
    // Its removal is running.
    bool isRemoving = false;

    bool operator==(const DeviceTile &) const = default;
};

// The account's devices as tiles. A new list of the same devices in the same
// order updates the rows in place, so a focused row keeps its focus.
class DeviceTileModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the views that list devices")

public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        NameRole,
        StatusRole,
        OnlineRole,
        IconRole,
        IsLocalRole,
        IsRemovingRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DeviceTile> &tiles() const { return _tiles; }
    void setTiles(QList<DeviceTile> tiles);

private:
    QList<DeviceTile> _tiles;
};
