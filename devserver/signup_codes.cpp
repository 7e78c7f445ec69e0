/*
 * Keeps one six-digit sign-up code per e-mail in an in-memory hash. issue() replaces any earlier
 * code and resets its count of wrong guesses. check() compares in constant time and discards codes
 * that have expired or used up their guesses, and forget() drops a code once it has served.
 */
#include "signup_codes.h"

#include "secret_token.h"

#include <QDateTime>
#include <QRandomGenerator>

QString SignupCodes::issue(const QString &email)
{
    QString code;
    // Each digit comes from the system's secure generator, and leading zeros are kept, so "004217"
    // is a valid code.
    for (int i = 0; i < 6; ++i)
        code += QChar(u'0' + QRandomGenerator::system()->bounded(10));
    _codes.insert(email, {code, QDateTime::currentSecsSinceEpoch() + lifetimeSeconds, 0});
    return code;
}

bool SignupCodes::check(const QString &email, const QString &code)
{
    auto it = _codes.find(email);
    if (it == _codes.end())
        return false;
    // A code issued at second t is good while the current second is below t + 600.
    if (it->expiresAt <= QDateTime::currentSecsSinceEpoch()) {
        _codes.erase(it);
        return false;
    }
    if (!sameBytes(it->code.toUtf8(), code.toUtf8())) {
        // The fifth wrong guess erases the code, so even the right code fails afterwards until a
        // new one is issued.
        if (++it->wrongGuesses >= allowedWrongGuesses)
            _codes.erase(it);
        return false;
    }
    return true;
}

void SignupCodes::forget(const QString &email)
{
    _codes.remove(email);
}

std::optional<SignupCodes::Entry> SignupCodes::last(const QString &email) const
{
    const auto it = _codes.constFind(email);
    if (it == _codes.constEnd())
        return std::nullopt;
    return *it;
}
