/*
 * Looks up, validates and stores accounts in the accounts table, and hashes and checks passwords
 * on worker threads. Sign-up hashes with digestOf and then calls insert; sign-in calls verify,
 * which reads the stored digest, compares it off-thread and then loads the account. The queries
 * compare addresses exactly, so callers pass addresses through normalEmail first.
 */
#include "accounts.h"

#include "control_text.h"
#include "database.h"
#include "password_hash.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QRegularExpression>
#include <QtConcurrent>

QString Accounts::normalEmail(const QString &email)
{
    return email.trimmed().toLower();
}

bool Accounts::plausibleEmail(const QString &email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return email.size() <= 254 && !hasControlCharacters(email) && shape.match(email).hasMatch();
}

std::optional<Account> Accounts::find(const QString &email)
{
    QSqlQuery query =
        _db.run(QStringLiteral("SELECT id, email FROM accounts WHERE email = ?"), {email});
    if (!query.next())
        return std::nullopt;
    return Account{query.value(0).toLongLong(), query.value(1).toString()};
}

std::optional<Account> Accounts::byId(qint64 id)
{
    QSqlQuery query = _db.run(QStringLiteral("SELECT id, email FROM accounts WHERE id = ?"), {id});
    if (!query.next())
        return std::nullopt;
    return Account{query.value(0).toLongLong(), query.value(1).toString()};
}

QCoro::Task<QString> Accounts::digestOf(QString password)
{
    // hashPassword runs in the QtConcurrent thread pool, and the coroutine resumes on the awaiting
    // thread once the digest is ready.
    co_return co_await QtConcurrent::run(hashPassword, password);
}

std::optional<Account> Accounts::insert(const QString &email, const QString &digest)
{
    // Another sign-up may have taken the address while this one hashed.
    if (find(email))
        return std::nullopt;
    _db.run(QStringLiteral("INSERT INTO accounts (email, password, created_at) VALUES (?, ?, ?)"),
            {email, digest, QDateTime::currentSecsSinceEpoch()});
    // Reads the row back to obtain the id the database assigned.
    return find(email);
}

QCoro::Task<std::optional<Account>> Accounts::verify(QString email, QString password)
{
    const QVariant stored =
        _db.scalar(QStringLiteral("SELECT password FROM accounts WHERE email = ?"), {email});
    // An unknown address returns at once, without hashing anything.
    if (!stored.isValid())
        co_return std::nullopt;
    const bool matches = co_await QtConcurrent::run(verifyPassword, password, stored.toString());
    co_return matches ? find(email) : std::nullopt;
}
