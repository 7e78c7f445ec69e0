#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The platform a device reports, read leniently.
enum class DevicePlatform { ios, android, windows, macos, linux, unknown };

namespace DevicePlatforms {
// Trimmed and lower-cased; anything unknown, the empty text too, is unknown.
DevicePlatform fromWire(const QString &text);
} // namespace DevicePlatforms

// One device signed in to the account.
struct Device {
    QString uuid;
    QString name;
    QString platform;
    // Nothing when the server sent no time or one that does not parse.
    std::optional<QDateTime> lastSeen;
    QString clientVersion;
    bool online = false;

    DevicePlatform platformKind() const { return DevicePlatforms::fromWire(platform); }

    // Throws DecodeError when a value has the wrong type.
    static Device fromJson(const QJsonObject &json);
    bool operator==(const Device &) const = default;
};
