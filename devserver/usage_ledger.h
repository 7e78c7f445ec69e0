#pragma once

#include <QJsonArray>
#include <QString>
#include <optional>

class Database;

// Connected time and traffic per device, kept in hourly buckets (UTC) so a
// day can be cut at any time-zone offset.
class UsageLedger {
public:
    explicit UsageLedger(Database &db)
        : _db(db)
    {
    }

    // Gives a device that is new to an account a few weeks of plausible past
    // use, so the statistics have something to show on day one. The pattern
    // follows from the device id, so it is the same on every machine.
    void seedHistory(qint64 accountId, const QString &deviceUuid, qint64 now);

    // Books a connected period, spread over the hours it covers.
    void add(qint64 accountId, const QString &deviceUuid, qint64 from, qint64 to, qint64 bytesUp,
             qint64 bytesDown);

    // Books bytes moved at that time, without connected time.
    void addTraffic(qint64 accountId, const QString &deviceUuid, qint64 at, qint64 bytesUp,
                    qint64 bytesDown);

    // One point per local day, oldest first, the last one being today in the
    // zone tzOffsetMinutes east of UTC. No device means all of the account.
    QJsonArray points(qint64 accountId, const std::optional<QString> &deviceUuid, int days,
                      int tzOffsetMinutes, qint64 now);

private:
    void _book(qint64 accountId, const QString &deviceUuid, qint64 hour, qint64 bytesUp,
               qint64 bytesDown, qint64 seconds);

    Database &_db;
};
