#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <stdexcept>

// A statement that could not run: the disk is full, the file went away or
// another program holds it locked. what() is SQLite's reason.
class StorageFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SQLite file under the data folder and its schema. Every statement goes
// through run() with bound values, so no outside text ever becomes SQL. A
// statement that fails throws StorageFailure: nothing is ever answered as
// stored that was not.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (or creates) the file and brings the schema up to date. Yields
    // the reason when that fails.
    std::optional<QString> open(const QString &dataDir);

    // Runs one statement with positional values; throws StorageFailure when
    // it fails.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});

    // Runs a statement that yields at most one value.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // Runs work as one transaction: its writes are all kept when it returns
    // and none when it throws (the exception goes on). Inside another
    // transaction it is part of that one.
    void inTransaction(const std::function<void()> &work);

private:
    [[noreturn]] void _fail(const QString &reason);

    QString _connection;
    QSqlDatabase _db;
    bool _inTransaction = false;
};
