#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A D-Bus daemon of the test's own, so that a test never meets the
// machine's services; it ends with the object.
class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
    ~PrivateBus()
    {
        _daemon.kill();
        _daemon.waitForFinished();
    }

    // Starts the daemon; false when it did not come up.
    bool start()
    {
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!_daemon.waitForReadyRead(5000))
            return false;
        _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        return !_address.isEmpty();
    }

    // The address for DBUS_SESSION_BUS_ADDRESS, once started.
    QString address() const { return _address; }

    // A connection to it of our own under the given name.
    QDBusConnection connect(const QString &name) const
    {
        return QDBusConnection::connectToBus(_address, name);
    }

    // Serves object's slots at path under the name service, from a connection
    // of that name; false when the bus refused.
    bool serve(const QString &service, const QString &path, QObject *object) const
    {
        QDBusConnection bus = connect(service);
        return bus.isConnected() &&
               bus.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
               bus.registerService(service);
    }
    // Takes the name and the object off the bus again.
    void withdraw(const QString &service, const QString &path) const
    {
        QDBusConnection bus = connect(service);
        bus.unregisterService(service);
        bus.unregisterObject(path);
    }

private:
    QProcess _daemon;
    QString _address;
};
