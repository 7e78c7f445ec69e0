#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// The secure store could not be reached or refused the request (no keychain
// service, a locked collection, a time-out). Callers decide what that means.
class SecureStorageError : public std::runtime_error {
public:
    explicit SecureStorageError(const QString &what)
        : std::runtime_error(what.toStdString()) {}
};

// Texts under keys in the system's keychain. Every operation waits for the
// keychain and ends within its own time limit; a failure throws
// SecureStorageError. Values are never logged.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    // The text under key, or nothing when the key is absent.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing an absent key succeeds.
    virtual QCoro::Task<> remove(QString key) = 0;
};
