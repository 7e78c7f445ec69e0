#pragma once

#include "platform/secure_storage.h"
#include "util/timing.h"

#include <chrono>

// The system keychain through QtKeychain (the Secret Service on Linux), under
// one fixed service name. Each job has its own time limit; a missing or
// locked keychain, a refusal or the limit throws SecureStorageError. There is
// deliberately no plain-file fallback.
class KeychainSecureStorage : public SecureStorage {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = Timing{}.keychainJob;

    explicit KeychainSecureStorage(QString service = QStringLiteral("Velquin"),
                                   std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString _service;
    std::chrono::milliseconds _timeLimit;
};
