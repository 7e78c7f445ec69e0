#pragma once

#include "ui/device_limit/device_tile_model.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Providers;

// The device-limit screen: the account's devices with this one marked, the
// removal of one device or of the least recently used one, and signing out.
// While open it clears the notice as soon as a device list loaded since it
// opened shows the account back within its limit, which lets the root flow
// move on: a list from before (the empty one a sign-out leaves, or one from
// before the limit was hit) proves nothing, so opening asks for a new one
// unless one is on its way. A failed removal shows nothing; the controls come
// back so the user can retry.
class DeviceLimitView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasOthers READ hasOthers NOTIFY changed)
    Q_PROPERTY(bool removing READ removing NOTIFY changed)
    Q_PROPERTY(DeviceTileModel *devices READ devices CONSTANT)

public:
    explicit DeviceLimitView(Providers *providers, QObject *parent = nullptr);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // "Your plan allows up to N devices. ..." in the current language.
    QString message() const;
    // The device list has no value yet.
    bool loading() const;
    // Another device than this one is listed.
    bool hasOthers() const { return _hasOthers; }
    // A removal runs: every removal control and "Sign out" are disabled.
    bool removing() const { return _removing.has_value(); }
    DeviceTileModel *devices() { return &_devices; }

    Q_INVOKABLE void remove(const QString &uuid);
    Q_INVOKABLE void removeOldest();
    Q_INVOKABLE void signOut();

signals:
    void changed();

private:
    void _rebuild();
    void _onDevices();
    bool _withinLimit() const;
    QCoro::Task<> _remove(QString uuid);
    QCoro::Task<> _signOut();
    QString _localId() const;

    Providers *_providers;
    DeviceTileModel _devices;
    bool _open = false;
    // A device list has been loaded since the screen opened.
    bool _listLoaded = false;
    // Bumped by open and close: a removal that ends under another number
    // leaves the controls alone.
    quint64 _run = 0;
    bool _hasOthers = false;
    std::optional<QString> _removing;
};
