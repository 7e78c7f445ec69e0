#include "platform/linux/portal_system_appearance.h"

#include <QDBusMessage>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// A portal being started on demand answers within this; start-up waits no longer.
constexpr int readLimitMs = 500;

// The portal's Read wraps the value in one variant more than its signal does.
bool prefersDark(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    return ok && scheme == 1;
}

} // namespace

PortalSystemAppearance::PortalSystemAppearance(QDBusConnection bus, QObject *parent)
    : SystemAppearance(parent)
    , _bus(bus)
{
    if (!_bus.isConnected())
        return;
    _bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                 this, SLOT(_onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = _bus.call(read, QDBus::Block, readLimitMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        _dark = prefersDark(reply.arguments().constFirst());
}

void PortalSystemAppearance::_onSettingChanged(const QString &group, const QString &key,
                                               const QDBusVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        _set(prefersDark(value.variant()));
}

void PortalSystemAppearance::_set(bool dark)
{
    if (dark == _dark)
        return;
    _dark = dark;
    emit darkChanged(dark);
}

std::unique_ptr<SystemAppearance> makeSystemAppearance()
{
    return std::make_unique<PortalSystemAppearance>(QDBusConnection::sessionBus());
}
