#pragma once

#include <QJsonObject>
#include <QString>

// One day of the account's usage.
struct UsagePoint {
    // "yyyy-MM-dd".
    QString date;
    qint64 bytesUp = 0;
    qint64 bytesDown = 0;
    qint64 minutesUsed = 0;

    // Up and down together in units of 2^30 bytes; added as reals, since
    // their sum can pass the 64-bit range.
    double gbTotal() const { return (double(bytesUp) + double(bytesDown)) / 1073741824.0; }

    // Throws DecodeError when a value has the wrong type.
    static UsagePoint fromJson(const QJsonObject &json);
    bool operator==(const UsagePoint &) const = default;
};
