/*
 * Stores usage in the usage table as one row per account, device and UTC hour, and reads it back
 * as daily totals. add() splits a connected period over the hours it touches, while addTraffic()
 * books bytes into a single hour with no time. Both go through _book, whose upsert adds to an
 * existing row. seedHistory() generates sixty days of sessions from a generator seeded by the
 * device id. points() groups the hourly rows into local days and fills days without rows with
 * zeros.
 */
#include "usage_ledger.h"

#include "database.h"

#include <QCryptographicHash>
#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr qint64 hourSeconds = 3600;
constexpr qint64 daySeconds = 86400;
constexpr int seededDays = 60;

} // namespace

void UsageLedger::seedHistory(qint64 accountId, const QString &deviceUuid, qint64 now)
{
    const QByteArray digest =
        QCryptographicHash::hash(deviceUuid.toUtf8(), QCryptographicHash::Sha256);
    // The seed is the first four digest bytes read big-endian, so the same device id always yields
    // the same history.
    QRandomGenerator pattern(qFromBigEndian<quint32>(digest.constData()));
    // Days are counted from the epoch in UTC; the sixty days before today are seeded, never today
    // itself.
    const qint64 today = now / daySeconds;
    for (qint64 day = today - seededDays; day < today; ++day) {
        // About three days in ten are skipped and stay idle.
        if (pattern.bounded(10) < 3)
            continue;
        const int sessions = 1 + pattern.bounded(3);
        for (int i = 0; i < sessions; ++i) {
            // Each session starts on the hour, between 00:00 and 19:00 UTC, and lasts 20 to 179
            // minutes.
            const qint64 start = day * daySeconds + pattern.bounded(20) * hourSeconds;
            const qint64 length = (20 + pattern.bounded(160)) * 60;
            const qint64 down = length * (2000 + pattern.bounded(28000)) * 10;
            // Uplink is the downlink divided by a value from 6 to 15.
            add(accountId, deviceUuid, start, start + length, down / (6 + pattern.bounded(10)),
                down);
        }
    }
}

void UsageLedger::add(qint64 accountId, const QString &deviceUuid, qint64 from, qint64 to,
                      qint64 bytesUp, qint64 bytesDown)
{
    // A connection shorter than a second still moved its bytes.
    if (to <= from) {
        // A zero or negative span books its bytes into the hour of from, with no seconds.
        _book(accountId, deviceUuid, from / hourSeconds, bytesUp, bytesDown, 0);
        return;
    }
    const qint64 total = to - from;
    // Every hour of it is booked, or none.
    _db.inTransaction([&] {
        for (qint64 at = from; at < to;) {
            const qint64 hour = at / hourSeconds;
            const qint64 end = std::min(to, (hour + 1) * hourSeconds);
            const qint64 share = end - at;
            // Shares follow the seconds spent in each hour. For example, from 3000 to 4200 with
            // 1200 bytes down books 600 bytes and 600 s into hour 0, and the same into hour 1.
            // Each share rounds down, so the booked total can be slightly below the given bytes.
            _book(accountId, deviceUuid, hour, bytesUp * share / total, bytesDown * share / total,
                  share);
            at = end;
        }
    });
}

void UsageLedger::addTraffic(qint64 accountId, const QString &deviceUuid, qint64 at, qint64 bytesUp,
                             qint64 bytesDown)
{
    _book(accountId, deviceUuid, at / hourSeconds, bytesUp, bytesDown, 0);
}

void UsageLedger::_book(qint64 accountId, const QString &deviceUuid, qint64 hour, qint64 bytesUp,
                        qint64 bytesDown, qint64 seconds)
{
    // The conflict target needs a unique key on (account_id, device_uuid, hour); repeated bookings
    // grow one row instead of adding more.
    _db.run(QStringLiteral(
                "INSERT INTO usage (account_id, device_uuid, hour, bytes_up, bytes_down, seconds) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, device_uuid, hour) DO UPDATE "
                "SET bytes_up = bytes_up + excluded.bytes_up, bytes_down = bytes_down + "
                "excluded.bytes_down, seconds = seconds + excluded.seconds"),
            {accountId, deviceUuid, hour, bytesUp, bytesDown, seconds});
}

QJsonArray UsageLedger::points(qint64 accountId, const std::optional<QString> &deviceUuid, int days,
                               int tzOffsetMinutes, qint64 now)
{
    // The offset is in seconds east of UTC, and adding it gives local wall time. For example, at
    // 23:00 UTC on day 0 with an offset of 120 minutes, shift is 7200 and today is local day 1.
    const qint64 shift = qint64(tzOffsetMinutes) * 60;
    const qint64 today = (now + shift) / daySeconds;
    // With days = 7, the range is today and the six days before.
    const qint64 firstDay = today - days + 1;
    QString sql = QStringLiteral("SELECT (hour * 3600 + ?) / 86400 AS day, SUM(bytes_up), "
                                 "SUM(bytes_down), SUM(seconds) FROM usage WHERE account_id = ? "
                                 "AND hour * 3600 + ? >= ?");
    // Values follow the placeholders in order: shift for the SELECT, then the account, then shift
    // and the first local day's start for the WHERE. An hour therefore belongs to the local day in
    // which its start falls.
    QVariantList values{shift, accountId, shift, firstDay * daySeconds};
    if (deviceUuid) {
        sql += QStringLiteral(" AND device_uuid = ?");
        values.append(*deviceUuid);
    }
    sql += QStringLiteral(" GROUP BY day");

    struct Totals {
        qint64 up = 0, down = 0, seconds = 0;
    };
    QHash<qint64, Totals> byDay;
    QSqlQuery query = _db.run(sql, values);
    while (query.next())
        byDay.insert(query.value(0).toLongLong(),
                     {query.value(1).toLongLong(), query.value(2).toLongLong(),
                      query.value(3).toLongLong()});

    QJsonArray result;
    const QDate epoch(1970, 1, 1);
    // Days without rows are still emitted with zeros, so a positive days always gives that many
    // entries.
    for (qint64 day = firstDay; day <= today; ++day) {
        const Totals totals = byDay.value(day);
        result.append(
            QJsonObject{{QStringLiteral("date"), epoch.addDays(day).toString(Qt::ISODate)},
                        {QStringLiteral("bytes_up"), totals.up},
                        {QStringLiteral("bytes_down"), totals.down},
                        {QStringLiteral("minutes_used"), totals.seconds / 60}});
    }
    return result;
}
