#pragma once

#include "in_memory_secure_storage.h"

#include <QObject>

// The keychain of a scene: in memory, and able to hold every read until
// released, so the app can be caught while it waits for its stored session.
class SceneKeychain : public QObject, public SecureStorage {
    Q_OBJECT
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Reads wait from now on, until release().
    void hold() { _held = true; }
    void release();

    InMemorySecureStorage values;

signals:
    void released();

private:
    bool _held = false;
};
