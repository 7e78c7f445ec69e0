#pragma once

#include "platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The desktop portal's colour scheme (org.freedesktop.appearance,
// color-scheme; 1 = prefer dark) and contrast (contrast; 1 = higher, or, from
// a portal without that key, GNOME's org.gnome.desktop.a11y.interface
// high-contrast): read once when made, then followed through the portal's
// SettingChanged signal. No bus, no portal or no answer within a short limit
// means light at the usual contrast; nothing here blocks for longer than that
// limit, and the contrast is asked only of a portal that answered.
class PortalSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit PortalSystemAppearance(QDBusConnection bus, QObject *parent = nullptr);

    bool dark() const override { return _dark; }
    bool highContrast() const override { return _highContrast; }

private slots:
    void _onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void _set(bool dark);
    void _setHighContrast(bool high);

    QDBusConnection _bus;
    bool _dark = false;
    bool _highContrast = false;
};
