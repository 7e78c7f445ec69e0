#pragma once

#include "platform/secure_storage.h"

#include <QHash>

// Secure storage in memory for tests. Reads and writes can be made to fail
// on demand, and every operation is counted.
class InMemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // What is stored, read without counting.
    std::optional<QString> peek(const QString &key) const;

    bool failReads = false;
    bool failWrites = false;
    int reads = 0;
    int writes = 0;

private:
    QHash<QString, QString> _values;
};
