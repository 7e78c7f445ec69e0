#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>

// The SQLite file under the data folder and its schema. Every statement goes
// through run() with bound values, so no outside text ever becomes SQL.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or creates) the file and brings the schema up to date. Yields
    // the reason when that fails.
    std::optional<QString> open(const QString &dataDir);

    // Runs one statement with positional values. A failing statement is a
    // programming error here, so it is reported on the console and yields an
    // inactive query.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});

    // Runs a statement that yields at most one value.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    bool transaction() { return _db.transaction(); }
    bool commit() { return _db.commit(); }

private:
    QString _connection;
    QSqlDatabase _db;
};
