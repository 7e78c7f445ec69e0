/*
 * Reads the desktop portal's colour scheme and contrast once, at construction, through blocking
 * Read calls capped at readLimitMs, then tracks them through the SettingChanged signal. The Read
 * replies and the signal values both go through unwrapped, isOne and isTrue to become booleans.
 * _set and _setHighContrast store a new value and emit a change signal only when it differs. The
 * contrast is read only when the colour-scheme read got a reply, or an error other than no-reply
 * or unknown service.
 */
#include "platform/linux/portal_system_appearance.h"

#include <QDBusMessage>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString contrastKey = QStringLiteral("contrast");
const QString gnomeA11yGroup = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString gnomeHighContrastKey = QStringLiteral("high-contrast");
// A portal being started on demand answers within this; start-up waits no longer.
constexpr int readLimitMs = 500;

// The portal's Read wraps the value in one variant more than its signal does.
QVariant unwrapped(QVariant value)
{
    // Loops until no QDBusVariant is left, so the same helper serves Read replies and signal
    // values however deep their nesting.
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// color-scheme and contrast alike: 1 is the request (dark, higher contrast).
bool isOne(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool ok = false;
    const uint setting = plain.toUInt(&ok);
    // A bool is refused even though toUInt would take it, so only a number counts; e.g. uint 1
    // yields true, while 0 or 2 yield false.
    return ok && plain.metaType() != QMetaType::fromType<bool>() && setting == 1;
}

// GNOME's high-contrast key is a boolean, so only a real bool true counts here and a number 1 does
// not.
bool isTrue(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    return plain.metaType() == QMetaType::fromType<bool>() && plain.toBool();
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(QDBusConnection bus, QObject *parent)
    : SystemAppearance(parent)
    , _bus(bus)
{
    // Without a connected bus nothing is subscribed or read, and both fields keep their defaults.
    if (!_bus.isConnected())
        return;
    // The subscription stays in place whatever the reads below return.
    _bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(_onSettingChanged(QString, QString, QDBusVariant)));
    auto read = [this](const QString &group, const QString &key) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            portalService, portalPath, settingsInterface, QStringLiteral("Read"));
        call << group << key;
        // QDBus::Block waits for the reply or the limit, so each read stalls construction for at
        // most readLimitMs.
        return _bus.call(call, QDBus::Block, readLimitMs);
    };
    auto value = [](const QDBusMessage &reply) -> std::optional<QVariant> {
        // An error, a timeout or a reply without arguments yields nothing, and the field keeps its
        // default.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return reply.arguments().constFirst();
    };
    const QDBusMessage scheme = read(appearanceGroup, colorSchemeKey);
    if (const auto dark = value(scheme))
        _dark = isOne(*dark);
    // A portal that did not answer in time is not asked again.
    const bool answered =
        scheme.type() == QDBusMessage::ReplyMessage ||
        (scheme.type() == QDBusMessage::ErrorMessage &&
         scheme.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NoReply") &&
         scheme.errorName() != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
    // e.g. a timeout gives NoReply and stops here, while any other error name comes from a portal
    // that is running, so contrast is still asked.
    if (!answered)
        return;
    // GNOME's key is asked only when the portal gave no value for contrast, for whatever reason.
    if (const auto contrast = value(read(appearanceGroup, contrastKey)))
        _highContrast = isOne(*contrast);
    else if (const auto gnome = value(read(gnomeA11yGroup, gnomeHighContrastKey)))
        _highContrast = isTrue(*gnome);
}

void PortalSystemAppearance::_onSettingChanged(const QString &group, const QString &key,
                                               const QDBusVariant &value)
{
    // Groups and keys other than these three are ignored.
    if (group == appearanceGroup && key == colorSchemeKey)
        _set(isOne(value.variant()));
    else if (group == appearanceGroup && key == contrastKey)
        _setHighContrast(isOne(value.variant()));
    else if (group == gnomeA11yGroup && key == gnomeHighContrastKey)
        _setHighContrast(isTrue(value.variant()));
}

// An equal value is dropped, so the signal fires only on a real change.
void PortalSystemAppearance::_setHighContrast(bool high)
{
    if (high == _highContrast)
        return;
    _highContrast = high;
    emit highContrastChanged(high);
}

// e.g. the same scheme reported twice emits darkChanged once.
void PortalSystemAppearance::_set(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged(dark);
}

std::unique_ptr<SystemAppearance> makeSystemAppearance()
{
    // If the session bus is not connected, the constructor returns early and light at the usual
    // contrast holds.
    return std::make_unique<PortalSystemAppearance>(QDBusConnection::sessionBus());
}
