/*
 * Checks which addresses DesktopUrlOpener hands on for opening. The test installs its own slot as
 * the QDesktopServices handler for http and https, so whatever reaches QDesktopServices for those
 * schemes is recorded in _opened. The return value of open can then be compared with what was
 * actually recorded.
 */
#include "platform/desktop_url_opener.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>

// Which addresses reach the browser. The browser here is a handler of the
// test's own, put in QDesktopServices' place for both schemes.
class TestDesktopUrlOpener : public QObject {
    Q_OBJECT

public slots:
    void openInBrowser(const QUrl &url) { _opened.append(url); }

private slots:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openInBrowser");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openInBrowser");
    }

    // The handlers are removed so that QDesktopServices no longer refers to this object after the
    // test case ends.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void onlyHttpsOrLoopbackHttpOpens_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        // https opens with any host. http opens only on a loopback host: any 127.x address,
        // localhost in any letter case, or ::1. file URLs and https with no host are refused.
        QTest::newRow("https") << QStringLiteral("https://web.example/sso?t=T&redirect=%2F")
                               << true;
        QTest::newRow("http on 127.0.0.1")
            << QStringLiteral("http://127.0.0.1:18080/sso?t=T&redirect=%2F") << true;
        QTest::newRow("http on another loopback address")
            << QStringLiteral("http://127.8.0.2/") << true;
        QTest::newRow("http on localhost") << QStringLiteral("http://LocalHost:8080/") << true;
        QTest::newRow("http on ::1") << QStringLiteral("http://[::1]:8080/") << true;
        QTest::newRow("http elsewhere") << QStringLiteral("http://web.example/") << false;
        QTest::newRow("http on a name that starts like loopback")
            << QStringLiteral("http://127.0.0.1.web.example/") << false;
        QTest::newRow("http on a private address")
            << QStringLiteral("http://192.168.1.1/") << false;
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("no host") << QStringLiteral("https:///path") << false;
    }
    void onlyHttpsOrLoopbackHttpOpens()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        // Cleared for each row, so a refused address must leave it empty and an accepted one must
        // leave exactly its own URL.
        _opened.clear();
        DesktopUrlOpener opener;
        const QUrl url(address);
        QCOMPARE(opener.open(url), opens);
        QCOMPARE(_opened, opens ? QList<QUrl>{url} : QList<QUrl>{});
    }

private:
    QList<QUrl> _opened;
};

QTEST_MAIN(TestDesktopUrlOpener)
#include "tst_desktop_url_opener.moc"
