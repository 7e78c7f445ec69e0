#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The account's device limit, announced at sign-in or by the connect endpoint.
struct DeviceLimit {
    qint64 maxDevices = 0;

    // Throws DecodeError when "max_devices" is not a number.
    static DeviceLimit fromJson(const QJsonObject &json);
    bool operator==(const DeviceLimit &) const = default;
};

// The token pair of a register, login or renewal, and a device-limit notice
// when the response carried one as a JSON object.
struct AuthTokens {
    QString accessToken;
    QString refreshToken;
    std::optional<DeviceLimit> deviceLimit;

    // Throws DecodeError when a value has the wrong type.
    static AuthTokens fromJson(const QJsonObject &json);
    bool operator==(const AuthTokens &) const = default;
};
