#include "platform/qt_network_reachability.h"
#include "recording_log_sink.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

class TestQtNetworkReachability : public QObject {
    Q_OBJECT
private slots:
    void withoutABackendTheNetworkCountsAsThere();
};

void TestQtNetworkReachability::withoutABackendTheNetworkCountsAsThere()
{
    // An empty plugin folder: no backend of Qt's network information loads.
    QTemporaryDir plugins;
    QCoreApplication::setLibraryPaths({plugins.path()});
    RecordingLogSink log;
    QtNetworkReachability reachability;
    QVERIFY(reachability.reachable());
    QCOMPARE(log.qtMessages, QStringList{QStringLiteral(
                                 "no network information: the network counts as reachable")});
}

QTEST_GUILESS_MAIN(TestQtNetworkReachability)
#include "tst_qt_network_reachability.moc"
