/*
 * Checks DeviceIdentity over an in-memory secure storage that counts reads and writes and can be
 * made to fail. A first launch creates a random version-4 UUID, stores it once and caches it;
 * storage failures still give an id for the run. It also checks the display name built from the
 * host name and the metadata object built from the id, name and version.
 */
#include "await_task.h"
#include "in_memory_secure_storage.h"
#include "services/device_identity.h"

#include <QRegularExpression>
#include <QTest>

class TestDeviceIdentity : public QObject {
    Q_OBJECT

private slots:
    void firstLaunchWritesOneId_data();
    void firstLaunchWritesOneId();
    void unreadableStorageGivesRunOnlyId();
    void name_data();
    void name();
    void meta();
};

void TestDeviceIdentity::firstLaunchWritesOneId_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::newRow("absent") << std::optional<QString>();
    // An empty stored string counts as no id, so a new one is generated and written just as when
    // the key is absent.
    QTest::newRow("empty text") << std::optional<QString>(QString());
}

void TestDeviceIdentity::firstLaunchWritesOneId()
{
    QFETCH(std::optional<QString>, stored);
    InMemorySecureStorage storage;
    if (stored)
        awaitTask(storage.write(QStringLiteral("velquin_device_id"), *stored));
    DeviceIdentity identity(&storage, {}, {});
    const int writesBefore = storage.writes;
    const QString id = awaitTask(identity.deviceId());
    // Lowercase hex in 8-4-4-4-12 groups, with version digit 4 and a variant digit of 8, 9, a or
    // b.
    static const QRegularExpression v4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QVERIFY2(v4.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(storage.peek(QStringLiteral("velquin_device_id")), id);
    QCOMPARE(storage.writes, writesBefore + 1);
    const int reads = storage.reads;
    QCOMPARE(awaitTask(identity.deviceId()), id);
    // The second call reads nothing from storage, so the id is held in memory after the first
    // lookup.
    QCOMPARE(storage.reads, reads);
    // A later run reads the same id back.
    DeviceIdentity nextRun(&storage, {}, {});
    QCOMPARE(awaitTask(nextRun.deviceId()), id);
}

void TestDeviceIdentity::unreadableStorageGivesRunOnlyId()
{
    InMemorySecureStorage storage;
    storage.failReads = true;
    DeviceIdentity identity(&storage, {}, {});
    const QString id = awaitTask(identity.deviceId());
    QCOMPARE(id.size(), 36);
    QCOMPARE(awaitTask(identity.deviceId()), id);
    // When reads fail nothing is written; the 36-character id lives only in this object.
    QCOMPARE(storage.writes, 0);
    storage.failReads = false;
    storage.failWrites = true;
    DeviceIdentity unwritable(&storage, {}, {});
    // A failing write does not stop deviceId(), which still returns a full-length id.
    QCOMPARE(awaitTask(unwritable.deviceId()).size(), 36);
}

void TestDeviceIdentity::name_data()
{
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("name");
    // The trimmed host name is cut to its first 8 characters: "studio-imac.local" becomes
    // "studio-i", joined to "Mac" with a middle dot.
    QTest::newRow("long") << QStringLiteral("studio-imac.local") << QStringLiteral("Mac·studio-i");
    QTest::newRow("exactly 8") << QStringLiteral("abcdefgh") << QStringLiteral("Mac·abcdefgh");
    QTest::newRow("9 loses one") << QStringLiteral("abcdefghi") << QStringLiteral("Mac·abcdefgh");
    QTest::newRow("trimmed") << QStringLiteral("  box  ") << QStringLiteral("Mac·box");
    // A host name that is blank after trimming, or null, leaves just "Mac".
    QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("Mac");
    QTest::newRow("unknown") << QString() << QStringLiteral("Mac");
}

void TestDeviceIdentity::name()
{
    QFETCH(QString, hostName);
    QFETCH(QString, name);
    QCOMPARE(DeviceIdentity::_name(hostName), name);
}

void TestDeviceIdentity::meta()
{
    InMemorySecureStorage storage;
    DeviceIdentity identity(&storage, QStringLiteral("host"), QStringLiteral("1.4.2"));
    const DeviceMeta meta = awaitTask(identity.meta());
    QCOMPARE(meta.platform, QStringLiteral("macos"));
    // The client version gains a "v" prefix, while an empty version stays empty rather than
    // becoming "v".
    QCOMPARE(meta.clientVersion, QStringLiteral("v1.4.2"));
    QCOMPARE(meta.id, awaitTask(identity.deviceId()));
    // QJsonObject keeps its keys sorted, so this list is alphabetical, not the order in which the
    // fields were set.
    QCOMPARE(meta.toJson().keys(),
             (QStringList{QStringLiteral("client_version"), QStringLiteral("id"),
                          QStringLiteral("name"), QStringLiteral("platform")}));
    DeviceIdentity noVersion(&storage, {}, {});
    QCOMPARE(awaitTask(noVersion.meta()).clientVersion, QString());
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_device_identity.moc"
