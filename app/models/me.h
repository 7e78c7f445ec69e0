#pragma once

#include <QJsonObject>
#include <QString>

// The account summary. Signed out it is the value with an empty e-mail.
struct Me {
    QString email;

    // Throws DecodeError when a value has the wrong type.
    static Me fromJson(const QJsonObject &json);
    bool operator==(const Me &) const = default;
};
