/*
 * Tests PortalFileChooser. With FakeChooserPortal served under the portal's name, saveFile passes
 * the title and current_name and turns the Response signal's uris into a local path, or into none
 * on cancel or a non-local uri. With no portal on the bus it hands the request to the fallback
 * chooser. localPathOf is checked on its own for percent-decoding, several uris, other hosts and
 * schemes, and broken text. Each task is awaited for at most five seconds.
 */
#include "await_task.h"
#include "platform/linux/portal_file_chooser.h"
#include "private_bus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString service = u"org.freedesktop.portal.Desktop"_s;
const QString path = u"/org/freedesktop/portal/desktop"_s;

// The file chooser as a portal serves it: SaveFile answers a request path
// at once and the user's choice later, as that request's Response signal.
class FakeChooserPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    // What the user does: 0 picks uris, 1 cancels.
    uint response = 0;
    QStringList uris;
    QString title;
    QVariantMap options;

public slots:
    QDBusObjectPath SaveFile(const QString &, const QString &askedTitle,
                             const QVariantMap &askedOptions)
    {
        title = askedTitle;
        options = askedOptions;
        // The request path is built from the caller's unique name without its colon, dots made
        // underscores, e.g. ":1.42" becomes "1_42", followed by handle_token.
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = path + u"/request/"_s + sender + u'/' +
                               askedOptions.value(u"handle_token"_s).toString();
        // The answer may come before the call's own reply: a chooser that
        // listens only once the reply is in would miss it.
        QDBusMessage signal = QDBusMessage::createTargetedSignal(
            message().service(), handle, u"org.freedesktop.portal.Request"_s, u"Response"_s);
        signal << response << QVariantMap{{u"uris"_s, uris}};
        connection().send(signal);
        return QDBusObjectPath(handle);
    }
};

// Stands in where no portal answers.
class FallbackChooser final : public FileChooser {
public:
    // Counts the call, records the title and returns answer.
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString, QLocale) override
    {
        ++asked;
        asks.append(title);
        std::optional<QString> given = answer;
        co_return given;
    }

    int asked = 0;
    QStringList asks;
    std::optional<QString> answer = u"/home/lin/fallback.txt"_s;
};

} // namespace

class TestPortalFileChooser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void thePortalsAnswer_data();
    void thePortalsAnswer();
    void withoutAPortalTheFallbackAsks();
    void localPathOfAnAnswer_data();
    void localPathOfAnAnswer();

private:
    PrivateBus _bus;
};

void TestPortalFileChooser::initTestCase()
{
    QVERIFY(_bus.start());
}

void TestPortalFileChooser::thePortalsAnswer_data()
{
    QTest::addColumn<uint>("response");
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a file picked")
        << 0u << QStringList{u"file:///home/lin/report.txt"_s} << u"/home/lin/report.txt"_s;
    QTest::newRow("cancelled") << 1u << QStringList{} << QString();
    QTest::newRow("not a local file")
        << 0u << QStringList{u"https://evil.example/x"_s} << QString();
}

void TestPortalFileChooser::thePortalsAnswer()
{
    QFETCH(uint, response);
    QFETCH(QStringList, uris);
    QFETCH(QString, expected);
    FakeChooserPortal portal;
    portal.response = response;
    portal.uris = uris;
    QVERIFY(_bus.serve(service, path, &portal));
    auto fallback = std::make_unique<FallbackChooser>();
    FallbackChooser *asked = fallback.get();
    // The chooser takes ownership of the fallback; the raw pointer is kept to inspect it.
    PortalFileChooser chooser(_bus.connect(u"app"_s), std::move(fallback));
    const auto picked =
        awaitTask(chooser.saveFile(u"Export diagnostics"_s, u"report.txt"_s, QLocale::English), 5s);
    // Withdrawn before the checks, since a failing QCOMPARE returns early.
    _bus.withdraw(service, path);
    QCOMPARE(picked.value_or(QString()), expected);
    QCOMPARE(portal.title, u"Export diagnostics"_s);
    QCOMPARE(portal.options.value(u"current_name"_s).toString(), u"report.txt"_s);
    // The fallback is not asked when the portal answers, even on cancel or a non-local uri.
    QCOMPARE(asked->asked, 0);
}

void TestPortalFileChooser::withoutAPortalTheFallbackAsks()
{
    auto fallback = std::make_unique<FallbackChooser>();
    FallbackChooser *asked = fallback.get();
    // No portal is served on this connection's bus, so the fallback must answer.
    PortalFileChooser chooser(_bus.connect(u"lonely"_s), std::move(fallback));
    const auto picked =
        awaitTask(chooser.saveFile(u"Export diagnostics"_s, u"report.txt"_s, QLocale::English), 5s);
    QCOMPARE(picked, std::optional(u"/home/lin/fallback.txt"_s));
    QCOMPARE(asked->asks, QStringList{u"Export diagnostics"_s});
}

void TestPortalFileChooser::localPathOfAnAnswer_data()
{
    QTest::addColumn<QStringList>("uris");
    QTest::addColumn<QString>("path");
    // Percent escapes are decoded.
    QTest::newRow("a local file") << QStringList{u"file:///tmp/a%20b.txt"_s} << u"/tmp/a b.txt"_s;
    QTest::newRow("the first of several")
        << QStringList{u"file:///tmp/a.txt"_s, u"file:///tmp/b.txt"_s} << u"/tmp/a.txt"_s;
    QTest::newRow("none") << QStringList{} << QString();
    // A file URL with a host is not a local path.
    QTest::newRow("another host") << QStringList{u"file://server/share/a.txt"_s} << QString();
    QTest::newRow("not a file") << QStringList{u"smb://server/a.txt"_s} << QString();
    QTest::newRow("not a URL") << QStringList{u"/tmp/a.txt"_s} << QString();
    // An invalid percent escape gives no path.
    QTest::newRow("broken") << QStringList{u"file:///tmp/%zz"_s} << QString();
}

void TestPortalFileChooser::localPathOfAnAnswer()
{
    QFETCH(QStringList, uris);
    QFETCH(QString, path);
    QCOMPARE(PortalFileChooser::localPathOf(uris).value_or(QString()), path);
}

QTEST_GUILESS_MAIN(TestPortalFileChooser)
#include "tst_portal_file_chooser.moc"
