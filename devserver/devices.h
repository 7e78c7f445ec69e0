#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class Database;

// How a client describes itself at sign-up and log-in.
struct DeviceMeta {
    QString uuid;
    QString name;
    QString platform;
    QString clientVersion;

    bool operator==(const DeviceMeta &) const = default;
    // Nothing when "id" is missing or any value is not a short text.
    static std::optional<DeviceMeta> fromJson(const QJsonValue &value);
};

struct DeviceRecord {
    DeviceMeta meta;
    qint64 lastLogin = 0;
    qint64 lastSeen = 0;

    bool operator==(const DeviceRecord &) const = default;
};

// The devices of each account. A device keeps its place (and counts
// against the limit) until it is removed, also while signed out.
class Devices {
public:
    explicit Devices(Database &db)
        : _db(db)
    {
    }

    // Records a sign-in; yields true when the device is new to the account.
    bool signIn(qint64 accountId, const DeviceMeta &meta);
    QList<DeviceRecord> list(qint64 accountId);
    int count(qint64 accountId);
    bool exists(qint64 accountId, const QString &uuid);
    bool rename(qint64 accountId, const QString &uuid, const QString &name);
    bool remove(qint64 accountId, const QString &uuid);
    void touch(qint64 accountId, const QString &uuid);

    static QJsonObject toJson(const DeviceRecord &record, bool online);
    // The short form of a device in a device-limit notice.
    static QJsonObject toBriefJson(const DeviceRecord &record);

private:
    Database &_db;
};
