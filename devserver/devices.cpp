/*
 * Stores and reads each account's devices in the devices table through Database::run and scalar,
 * keyed by both account id and device uuid. DeviceMeta::fromJson checks what a client sends before
 * signIn inserts a new device or refreshes a known one. Times are kept as whole seconds since the
 * epoch and become UTC ISO text only in toJson and toBriefJson. A failing statement surfaces as
 * the StorageFailure that Database throws.
 */
#include "devices.h"

#include "database.h"

#include <QDateTime>

namespace {

qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Always UTC, so 0 gives "1970-01-01T00:00:00Z" whatever the machine's time zone.
QString isoTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// The limit is checked on the untrimmed text, so "  ab  " counts as 6 characters before it becomes
// "ab". A number or any other non-text value is refused rather than converted.
std::optional<QString> shortText(const QJsonObject &object, const QString &key, int limit)
{
    const QJsonValue value = object.value(key);
    // Left out is empty text: the columns take no missing values.
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("");
    if (!value.isString() || value.toString().size() > limit)
        return std::nullopt;
    return value.toString().trimmed();
}

} // namespace

std::optional<DeviceMeta> DeviceMeta::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto uuid = shortText(object, QStringLiteral("id"), 64);
    const auto name = shortText(object, QStringLiteral("name"), 64);
    const auto platform = shortText(object, QStringLiteral("platform"), 32);
    const auto version = shortText(object, QStringLiteral("client_version"), 32);
    // The id must still be non-empty after trimming, while the other three may be empty. The
    // limits are 64 characters for id and name and 32 for platform and version.
    if (!uuid || uuid->isEmpty() || !name || !platform || !version)
        return std::nullopt;
    return DeviceMeta{*uuid, *name, *platform, *version};
}

bool Devices::signIn(qint64 accountId, const DeviceMeta &meta)
{
    // The lookup is by account and uuid together, so a uuid already known under another account
    // still counts as new here.
    const bool isNew = !exists(accountId, meta.uuid);
    // A new row takes the client's name. A known row keeps its stored name and created_at, so once
    // a name is set only rename() changes it, while platform and version follow each sign-in.
    if (isNew)
        _db.run(QStringLiteral("INSERT INTO devices (account_id, uuid, name, platform, "
                               "client_version, created_at, last_login, last_seen) VALUES (?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                {accountId, meta.uuid, meta.name, meta.platform, meta.clientVersion, now(), now(),
                 now()});
    else
        _db.run(QStringLiteral("UPDATE devices SET platform = ?, client_version = ?, last_login = "
                               "?, last_seen = ? WHERE account_id = ? AND uuid = ?"),
                {meta.platform, meta.clientVersion, now(), now(), accountId, meta.uuid});
    return isNew;
}

QList<DeviceRecord> Devices::list(qint64 accountId)
{
    // Oldest first by created_at, with uuid settling devices created in the same second, so the
    // order is the same on every call.
    QSqlQuery query = _db.run(
        QStringLiteral("SELECT uuid, name, platform, client_version, last_login, last_seen FROM "
                       "devices WHERE account_id = ? ORDER BY created_at, uuid"),
        {accountId});
    QList<DeviceRecord> records;
    while (query.next())
        records.append({{query.value(0).toString(), query.value(1).toString(),
                         query.value(2).toString(), query.value(3).toString()},
                        query.value(4).toLongLong(),
                        query.value(5).toLongLong()});
    return records;
}

int Devices::count(qint64 accountId)
{
    return _db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE account_id = ?"), {accountId})
        .toInt();
}

bool Devices::exists(qint64 accountId, const QString &uuid)
{
    return _db.scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE account_id = ? AND "
                                     "uuid = ?"),
                      {accountId, uuid})
               .toInt() > 0;
}

bool Devices::rename(qint64 accountId, const QString &uuid, const QString &name)
{
    // True only when the statement matched a row of this account, so an unknown uuid or another
    // account's device yields false; remove() answers the same way.
    return _db.run(QStringLiteral("UPDATE devices SET name = ? WHERE account_id = ? AND uuid = ?"),
                   {name, accountId, uuid})
               .numRowsAffected() > 0;
}

bool Devices::remove(qint64 accountId, const QString &uuid)
{
    return _db.run(QStringLiteral("DELETE FROM devices WHERE account_id = ? AND uuid = ?"),
                   {accountId, uuid})
               .numRowsAffected() > 0;
}

void Devices::touch(qint64 accountId, const QString &uuid)
{
    // For a device that is not there nothing changes and nothing is reported.
    _db.run(QStringLiteral("UPDATE devices SET last_seen = ? WHERE account_id = ? AND uuid = ?"),
            {now(), accountId, uuid});
}

// online comes from the caller, not from the table.
QJsonObject Devices::toJson(const DeviceRecord &record, bool online)
{
    return {{QStringLiteral("uuid"), record.meta.uuid},
            {QStringLiteral("name"), record.meta.name},
            {QStringLiteral("platform"), record.meta.platform},
            {QStringLiteral("client_version"), record.meta.clientVersion},
            {QStringLiteral("last_seen"), isoTime(record.lastSeen)},
            {QStringLiteral("last_login"), isoTime(record.lastLogin)},
            {QStringLiteral("online"), online}};
}

QJsonObject Devices::toBriefJson(const DeviceRecord &record)
{
    return {{QStringLiteral("uuid"), record.meta.uuid},
            {QStringLiteral("name"), record.meta.name},
            {QStringLiteral("platform"), record.meta.platform},
            {QStringLiteral("last_seen"), isoTime(record.lastSeen)}};
}
