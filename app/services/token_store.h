#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class Preferences;
class SecureStorage;

// The token pair and two small flags in the secure storage. Holds no state
// of its own; every failure of the storage reaches the caller as
// SecureStorageError. Never logs a value.
//
// Beside them, in the plain preferences (when given), whether a token pair
// was last known to be stored: no secret, only what lets a start without one
// show the sign-in at once instead of waiting for the keychain.
class TokenStore {
public:
    explicit TokenStore(SecureStorage *storage, Preferences *preferences = nullptr)
        : _storage(storage)
        , _preferences(preferences)
    {
    }

    // True only when the last word of the storage was that no tokens are
    // stored; unknown counts as stored.
    bool knownSignedOut() const { return knownSignedOut(_preferences); }
    // The same note, read before any store is made (the start's first screen).
    static bool knownSignedOut(const Preferences *preferences);

    QCoro::Task<> saveTokens(QString access, QString refresh);
    QCoro::Task<std::optional<QString>> loadAccessToken();
    QCoro::Task<std::optional<QString>> loadRefreshToken();
    // Deletes both tokens and nothing else.
    QCoro::Task<> clear();
    QCoro::Task<> saveLastEmail(QString email);
    QCoro::Task<std::optional<QString>> loadLastEmail();
    QCoro::Task<> markOnboarded();
    QCoro::Task<bool> isOnboarded();

private:
    SecureStorage *_storage;
    Preferences *_preferences;
};
