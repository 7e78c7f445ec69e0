#pragma once

#include "platform/tray_presence.h"

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <cstdint>

struct xcb_connection_t;

// A tray on a Linux desktop: a StatusNotifier watcher on the session bus with
// a host registered (what panels offer today), or an XEmbed tray manager on
// the X display (the older protocol, which many panels still take). Both are
// watched without a wait: the bus through its name and signals and
// asynchronous calls, the display through the tray manager's announcement.
// Never asks Qt whether a tray exists.
class XdgTrayPresence final : public TrayPresence, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XdgTrayPresence(QDBusConnection bus, QObject *parent = nullptr);
    ~XdgTrayPresence() override;

    bool present() const override { return _present; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private slots:
    void _askHost();

private:
    void _found();
    bool _xembedTrayOwned() const;

    QDBusConnection _bus;
    QDBusServiceWatcher _watcher;
    xcb_connection_t *_x = nullptr;
    std::uint32_t _selection = 0;
    std::uint32_t _manager = 0;
    bool _present = false;
};
