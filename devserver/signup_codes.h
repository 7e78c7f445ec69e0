#pragma once

#include <QHash>
#include <QString>
#include <optional>

// Sign-up codes, one per e-mail, held in memory only: a code lives ten
// minutes and allows a few wrong guesses before it is void.
class SignupCodes {
public:
    struct Entry {
        QString code;
        qint64 expiresAt = 0;
        int wrongGuesses = 0;

        bool operator==(const Entry &) const = default;
    };

    static constexpr qint64 lifetimeSeconds = 600;
    static constexpr int allowedWrongGuesses = 5;

    // Makes a new 6-digit code for the e-mail, replacing any earlier one.
    QString issue(const QString &email);

    // True when the code matches an unexpired code of the e-mail. A wrong
    // guess counts against the code; a right one leaves it until forget(),
    // once what it was for has been stored.
    bool check(const QString &email, const QString &code);
    void forget(const QString &email);

    std::optional<Entry> last(const QString &email) const;

private:
    QHash<QString, Entry> _codes;
};
