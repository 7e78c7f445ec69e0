/*
 * Keeps the access and refresh tokens, the last email and an onboarding flag under fixed keys in
 * the secure storage. A boolean in the preferences records whether a token pair is believed
 * stored. saveTokens, loadAccessToken and clear update that boolean; the other calls touch only
 * the storage.
 */
#include "services/token_store.h"

#include "platform/preferences.h"
#include "platform/secure_storage.h"

namespace {

const QString accessKey = QStringLiteral("velquin_access_token");
const QString refreshKey = QStringLiteral("velquin_refresh_token");
const QString lastEmailKey = QStringLiteral("velquin_last_email");
const QString onboardedKey = QStringLiteral("velquin_onboarded");
const QString storedHintKey = QStringLiteral("session_stored");

void noteStored(Preferences *preferences, bool stored)
{
    if (preferences)
        preferences->setBool(storedHintKey, stored);
}

} // namespace

// The storage and the preferences outlive every holder, so each step keeps
// its own pointers to them.

bool TokenStore::knownSignedOut(const Preferences *preferences)
{
    // Without preferences the answer is false, so the store counts as possibly signed in.
    return preferences && preferences->boolValue(storedHintKey) == false;
}

QCoro::Task<> TokenStore::saveTokens(QString access, QString refresh)
{
    SecureStorage *storage = _storage;
    // Noted first: a save cut short leaves "stored", which only costs a
    // look into the keychain at the next start.
    noteStored(_preferences, true);
    co_await storage->write(accessKey, access);
    co_await storage->write(refreshKey, refresh);
}

QCoro::Task<std::optional<QString>> TokenStore::loadAccessToken()
{
    Preferences *preferences = _preferences;
    const std::optional<QString> token = co_await _storage->read(accessKey);
    // A read that finds nothing notes the store as signed out, so the next start can skip the
    // keychain; a found token notes it as stored.
    noteStored(preferences, token.has_value());
    co_return token;
}

QCoro::Task<std::optional<QString>> TokenStore::loadRefreshToken()
{
    return _storage->read(refreshKey);
}

QCoro::Task<> TokenStore::clear()
{
    SecureStorage *storage = _storage;
    Preferences *preferences = _preferences;
    co_await storage->remove(accessKey);
    co_await storage->remove(refreshKey);
    // This is noted only after both removals succeed: if either throws, this line is never reached
    // and the note is left as it was.
    noteStored(preferences, false);
}

QCoro::Task<> TokenStore::saveLastEmail(QString email)
{
    return _storage->write(lastEmailKey, email.trimmed());
}

QCoro::Task<std::optional<QString>> TokenStore::loadLastEmail()
{
    return _storage->read(lastEmailKey);
}

QCoro::Task<> TokenStore::markOnboarded()
{
    return _storage->write(onboardedKey, QStringLiteral("1"));
}

QCoro::Task<bool> TokenStore::isOnboarded()
{
    // No stored value, or any value other than "1", counts as not onboarded.
    co_return (co_await _storage->read(onboardedKey)) == QStringLiteral("1");
}
