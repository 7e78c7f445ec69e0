/*
 * Turns a Device into its tile's status text and icon name, in Chinese or English. It also picks
 * the other device to remove when the user asks for the least recently used one.
 */
#include "ui/device_limit/device_tiles.h"

#include "ui/account/device_text.h"

namespace DeviceTiles {

QString statusLine(const Device &device, const QDateTime &now, AppLang lang)
{
    const bool zh = lang == AppLang::zh;
    if (device.online)
        return zh ? QStringLiteral("在线") : QStringLiteral("Online");
    // The status is chosen in order: online wins over any sighting, and a device that is neither
    // online nor ever seen is offline.
    if (device.lastSeen)
        return (zh ? QStringLiteral("最后在线 ") : QStringLiteral("Last online ")) +
               DeviceText::relativeTime(device.lastSeen, now, lang);
    return zh ? QStringLiteral("离线") : QStringLiteral("Offline");
}

QString platformIcon(DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::ios:
    case DevicePlatform::android:
        return QStringLiteral("smartphone");
    case DevicePlatform::windows:
    case DevicePlatform::linux:
        return QStringLiteral("monitor");
    case DevicePlatform::macos:
        return QStringLiteral("laptop");
    case DevicePlatform::unknown:
        break;
    }
    // Unknown falls through to the generic icon; so does any value outside the listed cases.
    return QStringLiteral("monitor-smartphone");
}

std::optional<QString> leastRecentlyUsed(const QList<Device> &devices, const QString &localId)
{
    // A device never seen counts as seen at epoch zero, so it is older than any sighting. With the
    // local device excluded, [x never seen, y seen yesterday] gives x.
    const auto seen = [](const Device &d) {
        return d.lastSeen ? d.lastSeen->toMSecsSinceEpoch() : qint64(0);
    };
    std::optional<Device> oldest;
    for (const Device &device : devices) {
        // Strictly older only, so the first of equals wins.
        if (device.uuid != localId && (!oldest || seen(device) < seen(*oldest)))
            oldest = device;
    }
    // Empty when the list is empty or every entry carries localId's uuid.
    return oldest ? std::optional(oldest->uuid) : std::nullopt;
}

} // namespace DeviceTiles
