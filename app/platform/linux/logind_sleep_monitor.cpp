/*
 * Listens on the given bus for logind's PrepareForSleep signal and reports sleep and wake through
 * the SleepMonitor base. While awake it holds a "delay" inhibitor: logind waits, within its limit,
 * for the descriptor the Inhibit call returns to be closed before sleeping. _allowSleep closes it.
 * A new lock is requested on every wake, and any failure is logged only once.
 */
#include "platform/linux/logind_sleep_monitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcSleep, "velquin.sleep")

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

LogindSleepMonitor::LogindSleepMonitor(QDBusConnection bus, QObject *parent)
    : SleepMonitor(parent)
    , _bus(bus)
{
    // Without a bus there is neither a signal subscription nor a lock.
    if (!_bus.isConnected()) {
        _tellUnavailable(QStringLiteral("no system bus: sleep and wake go unnoticed"));
        return;
    }
    // The subscription uses a SLOT string, which QDBusConnection::connect requires.
    _bus.connect(logindService, logindPath, managerInterface, QStringLiteral("PrepareForSleep"),
                 this, SLOT(_onPrepareForSleep(bool)));
    _takeDelayLock();
}

// start is true just before sleeping and false after waking.
void LogindSleepMonitor::_onPrepareForSleep(bool start)
{
    if (start) {
        _announceSleep();
        return;
    }
    // The lock is requested again before wake is announced, so a later sleep is delayed too.
    _takeDelayLock();
    _announceWake();
}

void LogindSleepMonitor::_takeDelayLock()
{
    // Guards against holding two locks or sending a second request while one is in flight.
    if (_delayLock.isValid() || _lockRequested)
        return;
    _lockRequested = true;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        logindService, logindPath, managerInterface, QStringLiteral("Inhibit"));
    // Inhibit takes what, who, why and mode. "delay" postpones sleep rather than blocking it.
    inhibit << QStringLiteral("sleep") << QStringLiteral("Velquin")
            << QStringLiteral("Stopping the VPN tunnel") << QStringLiteral("delay");
    // The watcher belongs to this object and is freed by deleteLater once the reply arrives.
    auto *watcher = new QDBusPendingCallWatcher(_bus.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // Cleared before the reply is checked, so a failed request can be retried on the
                // next wake.
                _lockRequested = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                if (reply.isError()) {
                    // ServiceUnknown means logind is not on this bus. Other errors carry logind's
                    // own message.
                    _tellUnavailable(reply.error().type() == QDBusError::ServiceUnknown
                                         ? QStringLiteral("no logind: sleep and wake go unnoticed")
                                         : QStringLiteral("no sleep delay lock from logind: ") +
                                               reply.error().message());
                    return;
                }
                // Holding this descriptor is what keeps sleep waiting.
                _delayLock = reply.value();
            });
}

void LogindSleepMonitor::_allowSleep()
{
    // Closing our copy of the lock's descriptor releases it.
    _delayLock = QDBusUnixFileDescriptor();
}

void LogindSleepMonitor::_tellUnavailable(const QString &message)
{
    if (_toldUnavailable)
        return;
    _toldUnavailable = true;
    qCWarning(lcSleep).noquote() << message;
}

std::unique_ptr<SleepMonitor> makeSleepMonitor()
{
    return std::make_unique<LogindSleepMonitor>(QDBusConnection::systemBus());
}
