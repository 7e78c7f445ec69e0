/*
 * Keeps secrets in a hash behind coroutine read, write and remove. Each call is counted, and each
 * throws SecureStorageError when the test asks it to fail. peek reads the hash directly without
 * counting.
 */
#include "in_memory_secure_storage.h"

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(QString key)
{
    // The counter rises before the failure check, so failed attempts count too.
    ++reads;
    if (failReads)
        throw SecureStorageError(QStringLiteral("storage unavailable"));
    co_return peek(key);
}

QCoro::Task<> InMemorySecureStorage::write(QString key, QString value)
{
    ++writes;
    if (failWrites)
        throw SecureStorageError(QStringLiteral("storage unavailable"));
    _values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecureStorage::remove(QString key)
{
    // Counts as a write and fails under failWrites.
    ++writes;
    if (failWrites)
        throw SecureStorageError(QStringLiteral("storage unavailable"));
    _values.remove(key);
    co_return;
}

std::optional<QString> InMemorySecureStorage::peek(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    return *it;
}
