#pragma once

#include <QJsonObject>
#include <QString>

// How this device describes itself when it registers or signs in.
struct DeviceMeta {
    QString id;
    QString name;
    QString platform;
    QString clientVersion;

    // Keys "id", "name", "platform", "client_version".
    QJsonObject toJson() const;
    bool operator==(const DeviceMeta &) const = default;
};
