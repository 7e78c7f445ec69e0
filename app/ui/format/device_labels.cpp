/*
 * Formats devices for display: a relative age in whole units, a name that falls back to the
 * platform's name, a status line built on that age, an icon name per platform, and the other
 * device seen longest ago. Each text comes in Chinese or English through AppText::pick.
 */
#include "ui/format/device_labels.h"

#include "util/display_text.h"

QString relativeTime(const QDateTime &moment, const QDateTime &now, const AppText &text)
{
    // Integer division truncates toward zero: 119 seconds gives 1 minute. A moment in the future
    // gives zero or a negative count, which lands on "just now".
    const qint64 minutes = moment.msecsTo(now) / 60000;
    if (minutes < 1)
        return text.pick(QStringLiteral("刚刚"), QStringLiteral("just now"));
    if (minutes < 60)
        return text.pick(QStringLiteral("%1 分钟前"), QStringLiteral("%1 min ago")).arg(minutes);
    // 150 minutes gives 2 hours. 1500 minutes gives 25 hours, past 23, so it shows 25 / 24 = 1
    // day.
    const qint64 hours = minutes / 60;
    if (hours <= 23)
        return text.pick(QStringLiteral("%1 小时前"), QStringLiteral("%1h ago")).arg(hours);
    return text.pick(QStringLiteral("%1 天前"), QStringLiteral("%1d ago")).arg(hours / 24);
}

QString deviceDisplayName(const Device &device)
{
    // Only an empty name falls back to the platform's name; a set name goes through
    // withoutControls first.
    if (!device.name.isEmpty())
        return withoutControls(device.name);
    switch (device.platformKind()) {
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

QString deviceStatusLine(const Device &device, const QDateTime &now, const AppText &text)
{
    if (device.online)
        return text.pick(QStringLiteral("在线"), QStringLiteral("Online"));
    // The label and the relative time are joined by a single space, in both languages.
    if (device.lastSeen)
        return text.pick(QStringLiteral("最后在线"), QStringLiteral("Last online")) +
               QLatin1Char(' ') + relativeTime(*device.lastSeen, now, text);
    return text.pick(QStringLiteral("离线"), QStringLiteral("Offline"));
}

QString devicePlatformIcon(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::ios:
    case DevicePlatform::android:
        return QStringLiteral("smartphone");
    case DevicePlatform::windows:
    case DevicePlatform::linux:
        return QStringLiteral("desktop");
    case DevicePlatform::macos:
        return QStringLiteral("laptop");
    case DevicePlatform::unknown:
        break;
    }
    return QStringLiteral("devices");
}

std::optional<QString> leastRecentlyUsed(const QList<Device> &devices, const QString &localId)
{
    // A device never seen counts as seen at epoch zero, so it sorts before any real sighting.
    const auto seen = [](const Device &d) {
        return d.lastSeen ? d.lastSeen->toMSecsSinceEpoch() : qint64(0);
    };
    std::optional<Device> oldest;
    // The local device is skipped, and a later device replaces the pick only when it is strictly
    // older. With two never-seen devices, the first one listed is kept.
    for (const Device &device : devices) {
        // Strictly older only, so the first of equals wins.
        if (device.uuid != localId && (!oldest || seen(device) < seen(*oldest)))
            oldest = device;
    }
    // Empty when no device other than localId is listed.
    return oldest ? std::optional(oldest->uuid) : std::nullopt;
}
