#include "services/token_store.h"

#include "platform/secure_storage.h"

namespace {

const QString accessKey = QStringLiteral("velquin_access_token");
const QString refreshKey = QStringLiteral("velquin_refresh_token");
const QString lastEmailKey = QStringLiteral("velquin_last_email");
const QString onboardedKey = QStringLiteral("velquin_onboarded");

} // namespace

// The storage outlives every holder, so each step keeps its own pointer to it.

QCoro::Task<> TokenStore::saveTokens(QString access, QString refresh)
{
    SecureStorage *storage = _storage;
    co_await storage->write(accessKey, access);
    co_await storage->write(refreshKey, refresh);
}

QCoro::Task<std::optional<QString>> TokenStore::loadAccessToken()
{
    return _storage->read(accessKey);
}

QCoro::Task<std::optional<QString>> TokenStore::loadRefreshToken()
{
    return _storage->read(refreshKey);
}

QCoro::Task<> TokenStore::clear()
{
    SecureStorage *storage = _storage;
    co_await storage->remove(accessKey);
    co_await storage->remove(refreshKey);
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
    co_return (co_await _storage->read(onboardedKey)) == QStringLiteral("1");
}
