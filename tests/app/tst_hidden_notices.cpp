/*
 * Tests HiddenNotices, which emits notify(title, body) for connection and session events only when
 * they happen while the window is hidden. NoticeFixture adds a HiddenNotices wired to the
 * fixture's controller and auth and app-text providers, with a spy that records every notify from
 * construction on; told() renders each recorded notice as "title | body". Each test hides or shows
 * the window, drives the fake engine host, backend, sleep and network, and compares the notices
 * told. A drop is told once per event, a message already on screen before hiding is not, a
 * repeated failure is told again, a reconnect after waking is told only when it fails, and a
 * session ending is told once.
 */
#include "../state/connection_fixture.h"
#include "desktop/hidden_notices.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// The server's reason, then what the kill switch does about it.
const QString failedAndHeld = u"服务器繁忙。Kill Switch 正在阻断网络:请重新连接,或在设置中关闭它"_s;

struct NoticeFixture : ConnectionFixture {
    HiddenNotices notices{controller(), providers->authProvider(), providers->appTextProvider(),
                          true};
    QSignalSpy spy{&notices, &HiddenNotices::notify};

    QStringList told() const
    {
        QStringList texts;
        // The first argument of each emission is the title, the second the body.
        for (const QList<QVariant> &args : spy)
            texts.append(args.at(0).toString() + u" | "_s + args.at(1).toString());
        return texts;
    }
};

} // namespace

class TestHiddenNotices : public QObject {
    Q_OBJECT
private slots:
    void dropWhileHiddenIsToldOnce();
    void nothingWhileShown();
    void failedAttemptWhileHidden();
    void reconnectAfterWakingIsSilentUnlessItFails_data();
    void reconnectAfterWakingIsSilentUnlessItFails();
    void sessionEndedElsewhere();
};

void TestHiddenNotices::dropWhileHiddenIsToldOnce()
{
    NoticeFixture f;
    QVERIFY(f.connectAndGoOn());
    // Hidden before the drop, so the reconnect message that follows counts as news.
    f.notices.setWindowShown(false);
    // The engine reporting an error makes the controller show its reconnect message and start the
    // tunnel again.
    f.host.sendStatus(u"error"_s);
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh),
                 std::optional(u"网络波动，正在重连…"_s));
    // The reconnect goes on publishing; the engine opens the tunnel again.
    QTRY_COMPARE(f.starts().size(), 2);
    f.host.sendStatus(u"on"_s);
    QTRY_COMPARE(f.phase(), VpnPhase::on);
    // Exactly one notice, although the reconnect went through further phases and came back on.
    QCOMPARE(f.told(), QStringList{u"岚蜥 | 网络波动，正在重连…"_s});
}

void TestHiddenNotices::nothingWhileShown()
{
    NoticeFixture f;
    QVERIFY(f.connectAndGoOn());
    f.host.sendStatus(u"error"_s);
    QTRY_VERIFY(f.controller()->state().message.has_value());
    // The message was on screen before the window went away: not news.
    f.notices.setWindowShown(false);
    QTRY_COMPARE(f.starts().size(), 2);
    f.host.sendStatus(u"connecting"_s);
    QTRY_COMPARE(f.phase(), VpnPhase::connecting);
    // Nothing told, even though the reconnect went on while hidden.
    QCOMPARE(f.told(), QStringList());
}

void TestHiddenNotices::failedAttemptWhileHidden()
{
    NoticeFixture f;
    // English, so the notice carries the English title and the server's English message.
    f.providers->localeProvider()->set(AppLang::en);
    f.notices.setWindowShown(false);
    // The connect request fails with a 500 carrying the server's reason in both languages.
    f.backend.answer("POST", u"/v1/nodes/n-jp/connect"_s,
                     FakeAnswer::json(500, {{u"message_zh"_s, u"服务器繁忙"_s},
                                            {u"message_en"_s, u"Server busy"_s}}));
    f.controller()->toggle();
    QTRY_COMPARE(f.told(), QStringList{u"Velquin | Server busy"_s});
    // The same failure again is a new event.
    f.controller()->toggle();
    QTRY_COMPARE(f.told().size(), 2);
}

void TestHiddenNotices::reconnectAfterWakingIsSilentUnlessItFails_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("reconnects") << false << QStringList{};
    // The kill switch is on, as it is by default: the machine stays held.
    QTest::newRow("fails") << true << QStringList{u"岚蜥 | "_s + failedAndHeld};
}

void TestHiddenNotices::reconnectAfterWakingIsSilentUnlessItFails()
{
    QFETCH(bool, fails);
    QFETCH(QStringList, told);
    NoticeFixture f;
    QVERIFY(f.connectAndGoOn());
    f.notices.setWindowShown(false);
    // Sleep, then loss of the network: the tunnel falls to off and waking shows the
    // waiting-for-network message.
    f.test.sleep.sleep();
    f.test.network.setReachable(false);
    QTRY_COMPARE(f.phase(), VpnPhase::off);
    f.test.sleep.wake();
    QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh),
                 std::optional(u"网络不可用，恢复后自动重连"_s));

    // The failure is armed before the network returns, so the reconnect attempt it triggers is the
    // one that fails.
    if (fails)
        f.backend.answer("POST", u"/v1/nodes/n-jp/connect"_s,
                         FakeAnswer::json(500, {{u"message_zh"_s, u"服务器繁忙"_s},
                                                {u"message_en"_s, u"Server busy"_s}}));
    f.test.network.setReachable(true);
    if (fails) {
        // The message names the server's reason and what the kill switch is doing, as
        // failedAndHeld spells it.
        QTRY_COMPARE(f.controller()->state().messageIn(AppLang::zh), std::optional(failedAndHeld));
    } else {
        QTRY_COMPARE(f.starts().size(), 2);
        f.host.sendStatus(u"on"_s);
        QTRY_COMPARE(f.phase(), VpnPhase::on);
    }
    // The waiting message shown while hidden is told in neither row; only the failed attempt is.
    QCOMPARE(f.told(), told);
}

void TestHiddenNotices::sessionEndedElsewhere()
{
    NoticeFixture f;
    AuthNotifier *auth = f.providers->authProvider();
    f.notices.setWindowShown(false);
    // Called directly while hidden, as when the server ends the session from another device.
    f.notices.sessionEnded();
    const QString zh =
        u"此设备已被强制下线 | 你的账号在其他设备上将此设备强制退出,需要重新登录。"_s;
    QCOMPARE(f.told(), QStringList{zh});
    // The sign-out that follows is the same event.
    awaitTask(auth->logout());
    QCOMPARE(f.told().size(), 1);

    // Signed in again, a rejected renewal ends the session while hidden.
    awaitTask(auth->saveTokens({u"a2"_s, u"r2"_s, std::nullopt}));
    f.backend.answer("POST", u"/v1/auth/refresh"_s, FakeAnswer::json(401, {}));
    // A renewal the server rejects with 401 returns false and ends the session, which is told a
    // second time.
    QCOMPARE(awaitTask(auth->refresh()), false);
    QCOMPARE(f.told(), (QStringList{zh, zh}));

    // Signing out by hand happens with the window shown: nothing to tell.
    awaitTask(auth->saveTokens({u"a3"_s, u"r3"_s, std::nullopt}));
    // Shown, so neither the sign-out nor the direct sessionEnded call adds a notice.
    f.notices.setWindowShown(true);
    awaitTask(auth->logout());
    f.notices.sessionEnded();
    QCOMPARE(f.told().size(), 2);
}

QTEST_MAIN(TestHiddenNotices)
#include "tst_hidden_notices.moc"
