#pragma once

#include "platform/system_appearance.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The desktop portal's colour scheme (org.freedesktop.appearance,
// color-scheme; 1 = prefer dark): read once when made, then followed through
// the portal's SettingChanged signal. No bus, no portal or no answer within a
// short limit means light; nothing here blocks for longer than that limit.
class PortalSystemAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit PortalSystemAppearance(QDBusConnection bus, QObject *parent = nullptr);

    bool dark() const override { return _dark; }

private slots:
    void _onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void _set(bool dark);

    QDBusConnection _bus;
    bool _dark = false;
};
