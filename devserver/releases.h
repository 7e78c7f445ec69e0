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

    QJsonObject current();
    // Nothing once the release is stored and current, else why it is
    // malformed. Storing it may throw StorageFailure.
    std::optional<QString> publish(const QJsonObject &release);

private:
    Database &_db;
};
