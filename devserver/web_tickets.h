#pragma once

#include <QHash>
#include <QString>
#include <optional>

// One-time tickets that sign a browser in to the web user centre. Held in
// memory as digests; each is good for one minute and one use.
class WebTickets {
public:
    static constexpr qint64 lifetimeSeconds = 60;

    QString issue(qint64 accountId);
    std::optional<qint64> redeem(const QString &ticket);

private:
    struct Entry {
        qint64 accountId = 0;
        qint64 expiresAt = 0;
    };
    QHash<QString, Entry> _tickets;
};
