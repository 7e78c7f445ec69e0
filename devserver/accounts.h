#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class Database;

struct Account {
    qint64 id = 0;
    QString email;

    bool operator==(const Account &) const = default;
};

// Accounts by e-mail, with their password digests.
class Accounts {
public:
    explicit Accounts(Database &db)
        : _db(db)
    {
    }

    // Lower case, without surrounding blanks: one account per address.
    static QString normalEmail(const QString &email);
    // Something@somewhere.tld of at most 254 characters, without blanks or
    // control characters.
    static bool plausibleEmail(const QString &email);

    std::optional<Account> find(const QString &email);
    std::optional<Account> byId(qint64 id);
    // The digest a new account keeps of its password. Both hash on a worker
    // thread (a fraction of a second each, on purpose); the database is only
    // used on this one.
    static QCoro::Task<QString> digestOf(QString password);
    QCoro::Task<std::optional<Account>> verify(QString email, QString password);
    // Stores a new account; nothing when the e-mail is already taken.
    std::optional<Account> insert(const QString &email, const QString &digest);

private:
    Database &_db;
};
