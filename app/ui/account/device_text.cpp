/*
 * Names devices for lists: a label per platform, a display name that falls back to that label,
 * which platforms count as computers, and a truncated relative age in Chinese or English.
 */
#include "ui/account/device_text.h"

namespace DeviceText {

QString platformLabel(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::ios:
        return QStringLiteral("iOS");
    case DevicePlatform::android:
        return QStringLiteral("Android");
    case DevicePlatform::windows:
        return QStringLiteral("Windows");
    case DevicePlatform::macos:
        return QStringLiteral("macOS");
    case DevicePlatform::linux:
        return QStringLiteral("Linux");
    case DevicePlatform::unknown:
        break;
    }
    return QStringLiteral("—");
}

QString displayName(const Device &device)
{
    return device.name.isEmpty() ? platformLabel(device.platformKind()) : device.name;
}

bool isComputer(DevicePlatform platform)
{
    return platform == DevicePlatform::macos || platform == DevicePlatform::windows ||
           platform == DevicePlatform::linux;
}

QString relativeTime(const std::optional<QDateTime> &then, const QDateTime &now, AppLang lang)
{
    const bool zh = lang == AppLang::zh;
    if (!then)
        return zh ? QStringLiteral("从未登录") : QStringLiteral("Never logged in");
    // secsTo is negative for a future time, so it lands under one minute and reads as just now;
    // integer division truncates, so 119 seconds is 1 minute.
    const qint64 minutes = then->secsTo(now) / 60;
    if (minutes < 1)
        return zh ? QStringLiteral("刚刚") : QStringLiteral("just now");
    if (minutes < 60)
        return zh ? QStringLiteral("%1 分钟前").arg(minutes)
                  : QStringLiteral("%1 min ago").arg(minutes);
    const qint64 hours = minutes / 60;
    // From 60 minutes on the age is in hours: 1439 minutes is "23h ago", while 1440 minutes gives
    // 24 hours and so "1d ago".
    if (hours <= 23)
        return zh ? QStringLiteral("%1 小时前").arg(hours) : QStringLiteral("%1h ago").arg(hours);
    const qint64 days = hours / 24;
    return zh ? QStringLiteral("%1 天前").arg(days) : QStringLiteral("%1d ago").arg(days);
}

} // namespace DeviceText
