/*
 * Holds the one named SQLite connection in the data folder and creates the tables on open. run
 * throws StorageFailure when prepare or exec fails. inTransaction wraps work in a single
 * transaction, folds nested calls into the outer one, and rolls back on any exception, so callers
 * see failures only as thrown StorageFailure.
 */
#include "database.h"

#include <QDir>
#include <QSqlError>

namespace {

// Every statement uses IF NOT EXISTS, so open can run them all on each start. Usage has one row
// per account, device and hour.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " email TEXT NOT NULL UNIQUE,"
    " password TEXT NOT NULL,"
    " created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS devices ("
    " account_id INTEGER NOT NULL REFERENCES accounts(id),"
    " uuid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " client_version TEXT NOT NULL,"
    " created_at INTEGER NOT NULL,"
    " last_login INTEGER NOT NULL,"
    " last_seen INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, uuid))",
    // Only digests of tokens are kept: a copy of this file lets nobody in.
    "CREATE TABLE IF NOT EXISTS tokens ("
    " digest TEXT PRIMARY KEY,"
    " kind TEXT NOT NULL,"
    " account_id INTEGER NOT NULL,"
    " device_uuid TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS usage ("
    " account_id INTEGER NOT NULL,"
    " device_uuid TEXT NOT NULL,"
    " hour INTEGER NOT NULL,"
    " bytes_up INTEGER NOT NULL,"
    " bytes_down INTEGER NOT NULL,"
    " seconds INTEGER NOT NULL,"
    " PRIMARY KEY (account_id, device_uuid, hour))",
    "CREATE TABLE IF NOT EXISTS nodes ("
    " region TEXT PRIMARY KEY,"
    " id TEXT NOT NULL UNIQUE,"
    " status TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS releases ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " version TEXT NOT NULL,"
    " force_update INTEGER NOT NULL,"
    " release_notes TEXT NOT NULL,"
    " download_urls TEXT NOT NULL,"
    " published_at INTEGER NOT NULL)",
};

} // namespace

// Nothing is done unless open got far enough to name the connection. The handle is reset before
// removeDatabase because Qt warns about removing a connection that is still referenced.
Database::~Database()
{
    if (_connection.isEmpty())
        return;
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connection);
}

// Yields a readable reason on failure, or nullopt once the file is open and the schema is in
// place.
std::optional<QString> Database::open(const QString &dataDir)
{
    if (!QDir().mkpath(dataDir))
        return QStringLiteral("cannot create the data folder ") + dataDir;
    _connection = QStringLiteral("velquin-devserver");
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
    if (!_db.isValid())
        return QStringLiteral("the Qt SQLite driver is missing (install libqt6sql6-sqlite)");
    _db.setDatabaseName(QDir(dataDir).absoluteFilePath(QStringLiteral("devserver.sqlite")));
    // Every request waits while a statement does: a file another program
    // keeps locked fails soon rather than stalling the server.
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
    if (!_db.open())
        return _db.lastError().text();
    try {
        // Failures while setting WAL mode or creating tables are thrown by run and turned into the
        // returned text here.
        run(QStringLiteral("PRAGMA journal_mode=WAL"));
        for (const char *statement : schema)
            run(QString::fromUtf8(statement));
    } catch (const StorageFailure &failure) {
        return QString::fromUtf8(failure.what());
    }
    return std::nullopt;
}

// Values bind in order to the positional placeholders. The returned query sits before its first
// row.
QSqlQuery Database::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(_db);
    if (!query.prepare(sql))
        _fail(query.lastError().text());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        _fail(query.lastError().text());
    return query;
}

// Returns the first column of the first row, or an invalid QVariant when there is no row.
QVariant Database::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void Database::inTransaction(const std::function<void()> &work)
{
    // A nested call runs inside the outer transaction. Its exception rolls back the outer one as
    // it propagates, and only the outermost call commits.
    if (_inTransaction) {
        work();
        return;
    }
    if (!_db.transaction())
        _fail(_db.lastError().text());
    // The flag is set only after the transaction has begun, and it is cleared on both paths so the
    // next call starts a fresh one.
    _inTransaction = true;
    try {
        work();
        if (!_db.commit())
            _fail(_db.lastError().text());
    } catch (...) {
        _db.rollback();
        _inTransaction = false;
        throw;
    }
    _inTransaction = false;
}

// StorageFailure takes a std::string, so the Qt text is converted here.
void Database::_fail(const QString &reason)
{
    throw StorageFailure(reason.toStdString());
}
