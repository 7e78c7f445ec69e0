/*
 * Checks that QtNetworkReachability, when no backend for Qt's network information can load, counts
 * the network as reachable and logs exactly one warning. It also checks that nothing loads until
 * reachable() is called or reachableChanged gets a listener.
 */
#include "platform/qt_network_reachability.h"
#include "recording_log_sink.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestQtNetworkReachability : public QObject {
    Q_OBJECT
private slots:
    void withoutABackendTheNetworkCountsAsThere_data();
    void withoutABackendTheNetworkCountsAsThere();
};

void TestQtNetworkReachability::withoutABackendTheNetworkCountsAsThere_data()
{
    QTest::addColumn<bool>("listen");
    QTest::newRow("asked") << false;
    QTest::newRow("listened to") << true;
}

void TestQtNetworkReachability::withoutABackendTheNetworkCountsAsThere()
{
    // An empty plugin folder: no backend of Qt's network information loads.
    QTemporaryDir plugins;
    // Only the empty folder is searched for plugins, so the backend lookup finds nothing.
    QCoreApplication::setLibraryPaths({plugins.path()});
    QFETCH(bool, listen);
    RecordingLogSink log;
    QtNetworkReachability reachability;
    // Nothing is loaded before anybody asks or listens.
    QVERIFY(log.qtMessages.isEmpty());
    const QStringList warned{
        QStringLiteral("no network information: the network counts as reachable")};
    if (listen) {
        // Connecting a receiver by itself must trigger the load, so the warning arrives without
        // any call to reachable().
        connect(&reachability, &NetworkReachability::reachableChanged, this, [] {});
        QTRY_COMPARE(log.qtMessages, warned);
    }
    QVERIFY(reachability.reachable());
    // The warning is logged only once: the reachable() call after listening adds no second
    // message.
    QCOMPARE(log.qtMessages, warned);
}

QTEST_GUILESS_MAIN(TestQtNetworkReachability)
#include "tst_qt_network_reachability.moc"
