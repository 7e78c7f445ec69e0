#include "platform/linux/xdg_tray_presence.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

// The bus should answer at once; a hung one must not keep the icon back forever.
constexpr int hostQueryLimitMs = 2000;

std::uint32_t atom(xcb_connection_t *x, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(x, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(x, cookie, nullptr);
    const std::uint32_t value = reply ? reply->atom : 0;
    free(reply);
    return value;
}

} // namespace

XdgTrayPresence::XdgTrayPresence(QDBusConnection bus, QObject *parent)
    : TrayPresence(parent)
    , _bus(std::move(bus))
    , _watcher(watcherService, _bus, QDBusServiceWatcher::WatchForRegistration)
{
    connect(&_watcher, &QDBusServiceWatcher::serviceRegistered, this, &XdgTrayPresence::_askHost);
    _bus.connect(watcherService, watcherPath, watcherService,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(_askHost()));
    _askHost();

    // The XEmbed tray manager owns a selection and announces it to the root
    // window, whose structure events Qt already listens to.
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers with no connection.
    _x = x11 ? x11->connection() : nullptr;
    if (_x) {
        // One X screen: the tray of screen 0.
        _selection = atom(_x, "_NET_SYSTEM_TRAY_S0");
        _manager = atom(_x, "MANAGER");
        QCoreApplication::instance()->installNativeEventFilter(this);
        if (_xembedTrayOwned())
            _found();
    }
}

XdgTrayPresence::~XdgTrayPresence()
{
    if (_x && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void XdgTrayPresence::_askHost()
{
    if (_present)
        return;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *call = new QDBusPendingCallWatcher(_bus.asyncCall(ask, hostQueryLimitMs), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, call] {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // No watcher yet is an error reply: its name and signal tell when it comes.
        if (!reply.isError() && reply.value().variant().toBool())
            _found();
    });
}

bool XdgTrayPresence::_xembedTrayOwned() const
{
    if (!_x || !_selection)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(_x, xcb_get_selection_owner(_x, _selection), nullptr);
    const bool owned = reply && reply->owner != XCB_NONE;
    free(reply);
    return owned;
}

bool XdgTrayPresence::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (_present || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *announcement = reinterpret_cast<const xcb_client_message_event_t *>(event);
    // Made in turn, not inside the display's event handling.
    if (announcement->type == _manager && announcement->format == 32 &&
        announcement->data.data32[1] == _selection)
        QMetaObject::invokeMethod(
            this, [this] { _found(); }, Qt::QueuedConnection);
    // Qt's own tray tracking needs the event too.
    return false;
}

void XdgTrayPresence::_found()
{
    if (std::exchange(_present, true))
        return;
    emit appeared();
}

std::unique_ptr<TrayPresence> makeTrayPresence()
{
    return std::make_unique<XdgTrayPresence>(QDBusConnection::sessionBus());
}
