/*
 * Reads an account's device from server JSON through the lenient readers and maps the raw platform
 * text to an enum on demand; the raw text itself is kept in the struct.
 */
#include "models/device.h"

#include "util/lenient_value.h"

DevicePlatform DevicePlatforms::fromWire(const QString &text)
{
    // Trimming and lower-casing come first, so " MacOS " gives macos while "mac" or "" give
    // unknown.
    const QString wire = text.trimmed().toLower();
    if (wire == QLatin1String("ios"))
        return DevicePlatform::ios;
    if (wire == QLatin1String("android"))
        return DevicePlatform::android;
    if (wire == QLatin1String("windows"))
        return DevicePlatform::windows;
    if (wire == QLatin1String("macos"))
        return DevicePlatform::macos;
    if (wire == QLatin1String("linux"))
        return DevicePlatform::linux;
    return DevicePlatform::unknown;
}

Device Device::fromJson(const QJsonObject &json)
{
    const QVariantMap map = json.toVariantMap();
    Device device;
    device.uuid = LenientValue::text(map, QStringLiteral("uuid"));
    device.name = LenientValue::text(map, QStringLiteral("name"));
    device.platform = LenientValue::text(map, QStringLiteral("platform"));
    // An empty or missing time leaves lastSeen as nothing without trying to parse it.
    const QString lastSeen = LenientValue::text(map, QStringLiteral("last_seen"));
    if (!lastSeen.isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(lastSeen, Qt::ISODateWithMs);
        // A time that does not parse as ISO with milliseconds also leaves lastSeen empty, instead
        // of storing an invalid QDateTime.
        if (parsed.isValid())
            device.lastSeen = parsed;
    }
    device.clientVersion = LenientValue::text(map, QStringLiteral("client_version"));
    // A missing online value counts as offline.
    device.online = LenientValue::boolean(map, QStringLiteral("online"), false);
    return device;
}
