#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

class SecureStorage;

// The token pair and two small flags in the secure storage. Holds no state
// of its own; every failure of the storage reaches the caller as
// SecureStorageError. Never logs a value.
class TokenStore {
public:
    explicit TokenStore(SecureStorage *storage)
        : _storage(storage)
    {
    }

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
};
