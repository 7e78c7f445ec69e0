/*
 * Tests the contact page's channels. It checks that ContactView::linkOf turns a channel value into
 * a link or refuses it, that open passes links to a recording opener or raises a toast when the
 * opener refuses, and that copy puts the shown value on the clipboard with a toast. ContactFixture
 * wires a locale, a text holder, the opener and a toast center into the view, and each test builds
 * its own.
 */
#include "l10n/app_text.h"
#include "recording_url_opener.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "ui/contact/contact_view.h"
#include "ui/controls/toast_center.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Channel = ContactView::Channel;

Q_DECLARE_METATYPE(ContactView::Channel)

namespace {

// Members are built in declaration order, so the view, declared last, receives pointers to members
// that already exist; destruction runs in reverse.
struct ContactFixture {
    LocaleController locale;
    AppTextHolder text{&locale};
    RecordingUrlOpener opener;
    ToastCenter toast{3s};
    ContactView view{&text, &opener, &toast};
};

} // namespace

// The contact page's channels: what each opens, and its copy.
class TestContactView : public QObject {
    Q_OBJECT
private slots:
    void linkOfAValue_data();
    void linkOfAValue();
    void eachChannelOpensWhatItNames();
    void aLinkThatCannotOpenIsTold();
    void copyPutsTheValueOnTheClipboard();
};

// Rows give a channel, a raw value and the expected fully encoded link, which is empty where
// linkOf must return nothing.
void TestContactView::linkOfAValue_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("link");
    // The leading @ is dropped from a Telegram handle to form the t.me path.
    QTest::newRow("telegram handle") << Channel::telegram << QStringLiteral("@velquin_support")
                                     << QStringLiteral("https://t.me/velquin_support");
    QTest::newRow("telegram without at sign")
        << Channel::telegram << QStringLiteral("velquin") << QStringLiteral("https://t.me/velquin");
    // Path segments in a handle are refused rather than encoded.
    QTest::newRow("telegram path smuggled")
        << Channel::telegram << QStringLiteral("@a/../../evil") << QString();
    QTest::newRow("telegram empty") << Channel::telegram << QStringLiteral("@") << QString();
    // A LINE id keeps its @, percent-encoded as %40.
    QTest::newRow("line id") << Channel::line << QStringLiteral("@velquin.tw")
                             << QStringLiteral("https://line.me/R/ti/p/%40velquin.tw");
    QTest::newRow("line with a query") << Channel::line << QStringLiteral("@v?x=1") << QString();
    QTest::newRow("address") << Channel::email << QStringLiteral("support@velquin.example")
                             << QStringLiteral("mailto:support@velquin.example");
    // Extra mailto fields, a second recipient, a line break or a missing domain each make the
    // address refused.
    QTest::newRow("address with fields")
        << Channel::email << QStringLiteral("support@velquin.example?bcc=x@evil.example")
        << QString();
    QTest::newRow("two recipients")
        << Channel::email << QStringLiteral("a@velquin.example,b@evil.example") << QString();
    QTest::newRow("a line break") << Channel::email << QStringLiteral("a@velquin.example\nx")
                                  << QString();
    QTest::newRow("no domain") << Channel::email << QStringLiteral("support@") << QString();
}

void TestContactView::linkOfAValue()
{
    QFETCH(Channel, channel);
    QFETCH(QString, value);
    QFETCH(QString, link);
    const auto url = ContactView::linkOf(channel, value);
    // A link must exist exactly when the row expects one.
    QCOMPARE(url.has_value(), !link.isEmpty());
    if (url)
        QCOMPARE(url->toString(QUrl::FullyEncoded), link);
}

void TestContactView::eachChannelOpensWhatItNames()
{
    ContactFixture f;
    ContactView &view = f.view;
    RecordingUrlOpener &opener = f.opener;
    QSignalSpy toasts(&f.toast, &ToastCenter::shown);
    const QVariantList channels = view.channels();
    // The page lists three channels, opened here in row order.
    QCOMPARE(channels.size(), 3);
    for (int row = 0; row < channels.size(); ++row)
        view.open(row);
    // Rows 3 and -1 are out of range and open nothing, so the opener still holds three links and
    // no toast is shown.
    view.open(3);
    view.open(-1);
    QCOMPARE(opener.opened.size(), 3);
    QCOMPARE(opener.opened.at(0).host(), QStringLiteral("t.me"));
    QCOMPARE(opener.opened.at(1).host(), QStringLiteral("line.me"));
    QCOMPARE(opener.opened.at(2).scheme(), QStringLiteral("mailto"));
    // Each link carries the value the page shows.
    for (int row = 0; row < 3; ++row) {
        const QString value = channels.at(row).toMap().value(QStringLiteral("value")).toString();
        // mid(startsWith('@')) drops one leading @, since true converts to 1, matching a Telegram
        // link that omits it.
        QVERIFY2(opener.opened.at(row).toString().contains(value.mid(value.startsWith(u'@'))),
                 qPrintable(opener.opened.at(row).toString()));
    }
    QCOMPARE(toasts.size(), 0);
}

void TestContactView::aLinkThatCannotOpenIsTold()
{
    ContactFixture f;
    // With the opener refusing, opening the email row must tell the user by a toast, here in the
    // default Chinese text.
    f.opener.refuse = true;
    QSignalSpy toasts(&f.toast, &ToastCenter::shown);
    ContactView &view = f.view;
    view.open(2);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("无法打开链接，请复制后手动联系"));
}

void TestContactView::copyPutsTheValueOnTheClipboard()
{
    ContactFixture f;
    ContactView &view = f.view;
    RecordingUrlOpener &opener = f.opener;
    QSignalSpy toasts(&f.toast, &ToastCenter::shown);
    const QString value = view.channels().at(2).toMap().value(QStringLiteral("value")).toString();
    // Copying row 2 fills the clipboard and shows "已复制 " plus the value, without opening any link.
    view.copy(2);
    QCOMPARE(QGuiApplication::clipboard()->text(), value);
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("已复制 ") + value);
    QVERIFY(opener.opened.isEmpty());
}

// Uses QTEST_MAIN so that a GUI application exists, which QGuiApplication::clipboard needs.
QTEST_MAIN(TestContactView)
#include "tst_contact_view.moc"
