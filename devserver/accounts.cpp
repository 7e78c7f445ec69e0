#include "accounts.h"

#include "control_text.h"
#include "database.h"
#include "password_hash.h"

#include <QDateTime>
#include <QRegularExpression>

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

std::optional<Account> Accounts::create(const QString &email, const QString &password)
{
    if (find(email))
        return std::nullopt;
    _db.run(QStringLiteral("INSERT INTO accounts (email, password, created_at) VALUES (?, ?, ?)"),
            {email, hashPassword(password), QDateTime::currentSecsSinceEpoch()});
    return find(email);
}

std::optional<Account> Accounts::verify(const QString &email, const QString &password)
{
    const QVariant stored =
        _db.scalar(QStringLiteral("SELECT password FROM accounts WHERE email = ?"), {email});
    if (!stored.isValid() || !verifyPassword(password, stored.toString()))
        return std::nullopt;
    return find(email);
}
