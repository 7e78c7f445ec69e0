/*
 * Checks what BackendAddresses records after keep(): the resolved addresses and port that the
 * backend URL needs, and that forget() wipes them so a later keep() fills them in again. Each case
 * builds the object from a URL and a two-second duration, awaits keep() and compares allowance()
 * with the expected list and port.
 */
#include "await_task.h"
#include "services/backend_addresses.h"

#include <QTest>

using namespace std::chrono_literals;

class TestBackendAddresses : public QObject {
    Q_OBJECT
private slots:
    void keepsWhatAHeldMachineMustReach_data();
    void keepsWhatAHeldMachineMustReach();
    void forgetClearsForTheNextConnect();
};

void TestBackendAddresses::keepsWhatAHeldMachineMustReach_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QList<QHostAddress>>("addresses");
    QTest::addColumn<quint16>("port");
    const QHostAddress v4(QStringLiteral("203.0.113.7"));
    const QHostAddress v6(QStringLiteral("2001:db8::7"));
    // With no port in the URL, the expected port follows the scheme: https gives 443 here, and
    // plain http gives 80 in the IPv6 row.
    QTest::newRow("IPv4, the secure port")
        << QStringLiteral("https://203.0.113.7") << QList<QHostAddress>{v4} << quint16(443);
    QTest::newRow("IPv4, its own port") << QStringLiteral("https://203.0.113.7:8443/v1")
                                        << QList<QHostAddress>{v4} << quint16(8443);
    QTest::newRow("IPv6, plain http")
        << QStringLiteral("http://[2001:db8::7]/") << QList<QHostAddress>{v6} << quint16(80);
    // Loopback always passes the guard: nothing to name.
    QTest::newRow("loopback address")
        << QStringLiteral("http://127.0.0.1:9000") << QList<QHostAddress>{} << quint16(9000);
    QTest::newRow("loopback IPv6")
        << QStringLiteral("http://[::1]:9000") << QList<QHostAddress>{} << quint16(9000);
    // A loopback host given by name also expects an empty list, so no lookup result is recorded
    // for it.
    QTest::newRow("localhost by name")
        << QStringLiteral("http://localhost:9000") << QList<QHostAddress>{} << quint16(9000);
}

void TestBackendAddresses::keepsWhatAHeldMachineMustReach()
{
    QFETCH(QString, backend);
    QFETCH(QList<QHostAddress>, addresses);
    QFETCH(quint16, port);
    BackendAddresses kept(QUrl(backend), 2s);
    QVERIFY(!kept.kept());
    awaitTask(kept.keep());
    QVERIFY(kept.kept());
    QCOMPARE(kept.allowance().addresses, addresses);
    QCOMPARE(kept.allowance().port, port);
}

void TestBackendAddresses::forgetClearsForTheNextConnect()
{
    BackendAddresses kept(QUrl(QStringLiteral("https://203.0.113.7:8443")), 2s);
    awaitTask(kept.keep());
    QCOMPARE(kept.allowance().addresses.size(), 1);
    kept.forget();
    QVERIFY(!kept.kept());
    // After forget() the allowance equals a default-built HoldAllowance, not just one with an
    // emptied list.
    QCOMPARE(kept.allowance(), HoldAllowance{});
    awaitTask(kept.keep());
    // A second keep() on the same object does the work again, so the port comes back as 8443 from
    // the URL.
    QCOMPARE(kept.allowance().port, quint16(8443));
}

QTEST_GUILESS_MAIN(TestBackendAddresses)
#include "tst_backend_addresses.moc"
