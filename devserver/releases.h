#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

class Database;

// The client version the service offers. Until one is published, the
// version of this build is current, so nobody is asked to update.
class Releases {
public:
    explicit Releases(Database &db)
        : _db(db)
    {
    }

    // Why a release was not published: it was malformed, or storing it failed.
    struct Refusal {
        enum class Cause { invalid, notStored };
        Cause cause;
        QString reason;
    };

    QJsonObject current();
    // Nothing once the release is stored and current.
    std::optional<Refusal> publish(const QJsonObject &release);

private:
    Database &_db;
};
