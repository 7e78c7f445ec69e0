#pragma once

#include "ui/account/device_rows.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

class DevicesNotifier;
class LocalDeviceIdHolder;
class AppTextHolder;

// The devices of the account as rows, in the backend's order.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the devices view")

public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        DisplayNameRole,
        NameRole,
        ThisDeviceRole,
        ComputerRole,
        OnlineRole,
        DetailRole,
        StatusTextRole,
        // A list of {key, label, destructive}.
        MenuRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<DeviceRow> rows, AppLang lang);
    const QList<DeviceRow> &rows() const { return _rows; }

private:
    QList<DeviceRow> _rows;
    AppLang _lang = AppLang::zh;
};

// The devices screen: the list's state, the row actions, and the quiet
// refresh every page-refresh period while the screen is shown. A failed
// rename, sign-out or removal is told through notice, with the server's
// reason, even when the screen has been left meanwhile; the list stays as
// it was.
class DevicesView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(DeviceListModel *model READ model CONSTANT)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)

    DevicesView(DevicesNotifier *devices, LocalDeviceIdHolder *localId, AppTextHolder *text,
                std::chrono::milliseconds refreshPeriod, std::function<QDateTime()> now,
                QObject *parent = nullptr);

    Status status() const { return _status; }
    DeviceListModel *model() { return &_model; }
    bool shown() const { return _refresh.isActive(); }
    void setShown(bool shown);

    // {title, body, action} of the question before signing out or clearing.
    Q_INVOKABLE QVariantMap confirmation(const QString &uuid, bool clear) const;
    // Sends the trimmed name; only blanks send nothing.
    Q_INVOKABLE void rename(const QString &uuid, const QString &typed);
    Q_INVOKABLE void forceLogout(const QString &uuid);
    Q_INVOKABLE void clear(const QString &uuid);

signals:
    void changed();
    void shownChanged();
    // A short notice for a toast, in the language of the moment.
    void notice(const QString &text);

private:
    void _rebuild();
    // key names the action in the notice of its failure.
    void _run(QCoro::Task<> task, const QString &key);

    DevicesNotifier *_devices;
    LocalDeviceIdHolder *_localId;
    AppTextHolder *_text;
    std::function<QDateTime()> _now;
    DeviceListModel _model;
    QTimer _refresh;
    Status _status = Status::Loading;
    // While an action's reload runs the list on screen stays.
    int _actionsRunning = 0;
};
