/*
 * Runs one set of read, write and remove cases against the SecureStorage that the storage-mode
 * variable selects. Each task is awaited with awaitTask before the next step, so the steps run
 * strictly in order. Every case removes the keys it wrote, so a real keychain keeps nothing
 * between runs.
 */
#include "await_task.h"
#include "in_memory_secure_storage.h"
#include "platform/keychain_secure_storage.h"

#include <QTest>
#include <memory>

// The same cases run against the in-memory store and, when
// VELQUIN_SECURE_STORAGE=keychain, against the real keychain (ctest runs that
// inside a private D-Bus session with its own unlocked keyring). With
// VELQUIN_SECURE_STORAGE=unavailable the keychain has no service to reach.
class TestSecureStorage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTrip_data();
    void roundTrip();
    void absentAndRemoved();
    void failuresAreSecureStorageErrors();

private:
    QString _mode() const { return qEnvironmentVariable("VELQUIN_SECURE_STORAGE"); }

    // Rebuilt in init for every case, so failure flags set on an in-memory store do not carry into
    // later cases.
    std::unique_ptr<SecureStorage> _storage;
};

void TestSecureStorage::init()
{
    // An empty mode picks the in-memory store. Any other value picks the keychain store, with a
    // three-second limit on each call.
    if (_mode().isEmpty())
        _storage = std::make_unique<InMemorySecureStorage>();
    else
        _storage = std::make_unique<KeychainSecureStorage>(QStringLiteral("VelquinTest"),
                                                           std::chrono::milliseconds(3000));
    // In unavailable mode only the failure case runs, since every other case needs a working
    // store.
    if (_mode() == QLatin1String("unavailable") &&
        QString::fromLatin1(QTest::currentTestFunction()) !=
            QLatin1String("failuresAreSecureStorageErrors"))
        QSKIP("only the failure case applies without a keychain");
}

void TestSecureStorage::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("token") << QStringLiteral("eyJhbGciOi.J9.x");
    QTest::newRow("unicode") << QStringLiteral("岚蜥 · é");
    // An empty value must read back as a present empty string, which is distinct from nullopt for
    // an absent key.
    QTest::newRow("empty") << QString();
}

void TestSecureStorage::roundTrip()
{
    QFETCH(QString, value);
    const QString key = QStringLiteral("velquin_test_round_trip");
    // Writing twice checks that a write replaces an existing entry instead of failing or keeping
    // the first value.
    awaitTask(_storage->write(key, QStringLiteral("first")));
    awaitTask(_storage->write(key, value));
    QCOMPARE(awaitTask(_storage->read(key)), std::optional<QString>(value));
    awaitTask(_storage->remove(key));
}

void TestSecureStorage::absentAndRemoved()
{
    const QString key = QStringLiteral("velquin_test_absent");
    const QString other = QStringLiteral("velquin_test_other");
    // Removing a key that may not exist must succeed. This also clears any leftover from an
    // earlier run.
    awaitTask(_storage->remove(key));
    QCOMPARE(awaitTask(_storage->read(key)), std::nullopt);
    awaitTask(_storage->write(key, QStringLiteral("a")));
    awaitTask(_storage->write(other, QStringLiteral("b")));
    // Removing one key leaves the other in place.
    awaitTask(_storage->remove(key));
    QCOMPARE(awaitTask(_storage->read(key)), std::nullopt);
    QCOMPARE(awaitTask(_storage->read(other)), QStringLiteral("b"));
    awaitTask(_storage->remove(other));
}

void TestSecureStorage::failuresAreSecureStorageErrors()
{
    // With a reachable keyring the calls succeed, so there is no failure to observe.
    if (_mode() == QLatin1String("keychain"))
        QSKIP("the private keyring is reachable");
    // Only the in-memory store needs forcing; in unavailable mode the keychain store fails by
    // itself. No removal flag is set, so the failing remove below relies on failWrites covering
    // it.
    if (auto *memory = dynamic_cast<InMemorySecureStorage *>(_storage.get())) {
        memory->failReads = true;
        memory->failWrites = true;
    }
    const QString key = QStringLiteral("velquin_test_failure");
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, awaitTask(_storage->read(key)));
    QVERIFY_THROWS_EXCEPTION(SecureStorageError,
                             awaitTask(_storage->write(key, QStringLiteral("x"))));
    QVERIFY_THROWS_EXCEPTION(SecureStorageError, awaitTask(_storage->remove(key)));
}

QTEST_GUILESS_MAIN(TestSecureStorage)
#include "tst_secure_storage.moc"
