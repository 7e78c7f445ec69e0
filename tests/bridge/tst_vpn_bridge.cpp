/*
 * Drives VpnNativeBridge against a ScriptableEngineHost that shares one ChannelMessenger with it,
 * and checks two directions: how status and stats events the host pushes become bridge signals,
 * and how the bridge's calls reach the host. init builds the messenger first because both the host
 * and the bridge are constructed from its pointer. Event tests watch signals with QSignalSpy and
 * must let the event loop run (wait or QTRY_COMPARE), since no event is delivered during the send
 * itself. Call tests block on the returned tasks with awaitTask and then read what the host
 * recorded.
 */
#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "platform/channels/channel_messenger.h"
#include "scriptable_engine_host.h"

#include <QPoint>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds a QVariantMap from brace pairs so table rows can write nested stats payloads inline; a
// repeated key keeps the last value because insert replaces.
QVariantMap map(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap result;
    for (const auto &[key, value] : entries)
        result.insert(key, value);
    return result;
}

} // namespace

class TestVpnBridge : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void statusEventsMap_data();
    void statusEventsMap();
    void statusStreamErrorIsReportedAndTheStreamGoesOn();
    void statsMapsDecode_data();
    void statsMapsDecode();
    void wrongTypedStatsAreAStreamErrorAndTheStreamGoesOn();
    void nonMapStatsAreDroppedSilently();
    void everyListenerGetsEveryLaterEvent();
    void eventsArriveOnTheNextLoopTurn();
    void methodsSendTheirArguments();
    void errorRepliesAndMissingHostFail();
    void textForms();

private:
    // Recreated by init before every test function and data row, so no spy connection or failWith
    // setting carries over between rows.
    std::unique_ptr<ChannelMessenger> _messenger;
    std::unique_ptr<ScriptableEngineHost> _host;
    std::unique_ptr<VpnNativeBridge> _bridge;
};

void TestVpnBridge::init()
{
    _messenger = std::make_unique<ChannelMessenger>();
    _host = std::make_unique<ScriptableEngineHost>(_messenger.get());
    _bridge = std::make_unique<VpnNativeBridge>(_messenger.get());
}

void TestVpnBridge::cleanup()
{
    // Torn down in the reverse of init, so the messenger is destroyed only after both objects
    // built from its pointer are gone.
    _bridge.reset();
    _host.reset();
    _messenger.reset();
}

void TestVpnBridge::statusEventsMap_data()
{
    QTest::addColumn<QVariant>("event");
    QTest::addColumn<VpnStatus>("expected");
    QTest::newRow("off") << QVariant(QStringLiteral("off")) << VpnStatus::off;
    QTest::newRow("connecting") << QVariant(QStringLiteral("connecting")) << VpnStatus::connecting;
    QTest::newRow("on") << QVariant(QStringLiteral("on")) << VpnStatus::on;
    QTest::newRow("error") << QVariant(QStringLiteral("error")) << VpnStatus::error;
    // Only the four exact lower-case words map to their own status; other case, an empty text, an
    // invalid variant or a non-text value are each expected to arrive as VpnStatus::error rather
    // than be dropped.
    QTest::newRow("wrong case") << QVariant(QStringLiteral("ON")) << VpnStatus::error;
    QTest::newRow("empty text") << QVariant(QString()) << VpnStatus::error;
    QTest::newRow("absent") << QVariant() << VpnStatus::error;
    QTest::newRow("a number") << QVariant(1) << VpnStatus::error;
}

void TestVpnBridge::statusEventsMap()
{
    QFETCH(QVariant, event);
    QFETCH(VpnStatus, expected);
    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    _host->sendStatus(event);
    // wait runs the event loop for up to 1000 ms and fails if no status arrives; exactly one
    // signal is then expected per event.
    QVERIFY(statuses.wait(1000));
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.at(0).at(0).value<VpnStatus>(), expected);
}

void TestVpnBridge::statusStreamErrorIsReportedAndTheStreamGoesOn()
{
    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    QSignalSpy errors(_bridge.get(), &VpnBridge::statusError);
    // A value the channel cannot carry.
    _host->sendStatus(QVariant(QPoint(1, 2)));
    _host->sendStatus(QStringLiteral("on"));
    // QTRY_COMPARE spins the loop until the later valid event arrives; by then the earlier bad
    // value must have caused exactly one statusError and no statusChanged, which shows an error
    // does not end the stream.
    QTRY_COMPARE(statuses.size(), 1);
    QCOMPARE(statuses.at(0).at(0).value<VpnStatus>(), VpnStatus::on);
    QCOMPARE(errors.size(), 1);
    QVERIFY(!errors.at(0).at(0).toString().isEmpty());
}

void TestVpnBridge::statsMapsDecode_data()
{
    QTest::addColumn<QVariantMap>("event");
    QTest::addColumn<VpnStatsEvent>("expected");

    QTest::newRow("no keys") << QVariantMap() << VpnStatsEvent{};
    // A null value counts as absent, so each field keeps its default.
    QTest::newRow("nulls take defaults") << map({{QStringLiteral("uploadBytes"), QVariant()},
                                                 {QStringLiteral("urltestResults"), QVariant()}})
                                         << VpnStatsEvent{};
    // Byte counts are truncated, not rounded, so 1536.9 becomes 1536; 5000000000 needs more than
    // 32 bits; speeds keep fractions, and the integer 12 becomes 12.0.
    QTest::newRow("reals and integers")
        << map({{QStringLiteral("uploadBytes"), 1536.9},
                {QStringLiteral("downloadBytes"), qint64(5000000000)},
                {QStringLiteral("uploadSpeed"), 12},
                {QStringLiteral("downloadSpeed"), 99.5}})
        << VpnStatsEvent{1536, 5000000000, 12.0, 99.5, {}};
    // Only map entries of urltestResults become results: the text and the number are skipped, and
    // delayMs 42.7 truncates to 42.
    QTest::newRow("only maps among results")
        << map({{QStringLiteral("urltestResults"),
                 QVariantList{QStringLiteral("jp"), 7,
                              map({{QStringLiteral("tag"), QStringLiteral("jp-1")},
                                   {QStringLiteral("delayMs"), 42.7}})}}})
        << VpnStatsEvent{0, 0, 0, 0, {{QStringLiteral("jp-1"), 42}}};
    // A result without delayMs defaults to -1 and one without tag to an empty text; results keep
    // their list order.
    QTest::newRow("result defaults")
        << map({{QStringLiteral("urltestResults"),
                 QVariantList{map({{QStringLiteral("tag"), QStringLiteral("us")}}),
                              map({{QStringLiteral("delayMs"), 80}})}}})
        << VpnStatsEvent{0, 0, 0, 0, {{QStringLiteral("us"), -1}, {QString(), 80}}};
    // A urltestResults that is not a list is ignored, giving the same event as no keys at all.
    QTest::newRow("results not a list")
        << map({{QStringLiteral("urltestResults"), QStringLiteral("none")}}) << VpnStatsEvent{};
}

void TestVpnBridge::statsMapsDecode()
{
    QFETCH(QVariantMap, event);
    QFETCH(VpnStatsEvent, expected);
    QSignalSpy received(_bridge.get(), &VpnBridge::statsReceived);
    _host->sendStats(event);
    QVERIFY(received.wait(1000));
    QCOMPARE(received.at(0).at(0).value<VpnStatsEvent>(), expected);
}

void TestVpnBridge::wrongTypedStatsAreAStreamErrorAndTheStreamGoesOn()
{
    QSignalSpy received(_bridge.get(), &VpnBridge::statsReceived);
    QSignalSpy errors(_bridge.get(), &VpnBridge::statsError);
    // A present value of the wrong type fails the whole event with a statsError naming the key,
    // and so does a wrong-typed delayMs inside a result; the third, valid event still arrives,
    // giving one event and two errors.
    _host->sendStats(map({{QStringLiteral("uploadBytes"), QStringLiteral("many")}}));
    _host->sendStats(
        map({{QStringLiteral("urltestResults"),
              QVariantList{map({{QStringLiteral("delayMs"), QStringLiteral("x")}})}}}));
    _host->sendStats(map({{QStringLiteral("downloadBytes"), 10}}));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(errors.size(), 2);
    QVERIFY(errors.at(0).at(0).toString().contains(QStringLiteral("uploadBytes")));
    QCOMPARE(received.at(0).at(0).value<VpnStatsEvent>().downloadBytes, 10);
}

void TestVpnBridge::nonMapStatsAreDroppedSilently()
{
    QSignalSpy received(_bridge.get(), &VpnBridge::statsReceived);
    QSignalSpy errors(_bridge.get(), &VpnBridge::statsError);
    // Payloads that are not maps cause neither a signal nor an error; only the map sent third
    // comes through.
    _host->sendStats(QVariantList{1, 2});
    _host->sendStats(QStringLiteral("stats"));
    _host->sendStats(map({{QStringLiteral("uploadBytes"), 3}}));
    QTRY_COMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).value<VpnStatsEvent>().uploadBytes, 3);
    QCOMPARE(errors.size(), 0);
}

void TestVpnBridge::everyListenerGetsEveryLaterEvent()
{
    QSignalSpy first(_bridge.get(), &VpnBridge::statsReceived);
    _host->sendStats(map({{QStringLiteral("uploadBytes"), 1}}));
    QTRY_COMPARE(first.size(), 1);
    // A spy connected later sees only events sent after it connects, while the first keeps
    // counting, ending at three events against two.
    QSignalSpy second(_bridge.get(), &VpnBridge::statsReceived);
    _host->sendStats(map({{QStringLiteral("uploadBytes"), 2}}));
    _host->sendStats(map({{QStringLiteral("uploadBytes"), 3}}));
    QTRY_COMPARE(second.size(), 2);
    QCOMPARE(first.size(), 3);
    QCOMPARE(second.at(1).at(0).value<VpnStatsEvent>().uploadBytes, 3);
}

void TestVpnBridge::eventsArriveOnTheNextLoopTurn()
{
    QSignalSpy statuses(_bridge.get(), &VpnBridge::statusChanged);
    _host->sendStatus(QStringLiteral("on"));
    // Checked straight after sending: nothing may be emitted inside sendStatus, so delivery must
    // wait for a later event-loop turn.
    QCOMPARE(statuses.size(), 0);
    QVERIFY(statuses.wait(1000));
}

void TestVpnBridge::methodsSendTheirArguments()
{
    // awaitTask blocks until each call completes, so the host records the three calls in this
    // order.
    awaitTask(_bridge->start(QStringLiteral("{\"outbounds\":[]}")));
    awaitTask(_bridge->setKillSwitch(true));
    awaitTask(_bridge->stop());
    QCOMPARE(_host->methods(),
             (QStringList{QStringLiteral("start"), QStringLiteral("setKillSwitch"),
                          QStringLiteral("stop")}));
    QCOMPARE(_host->calls[0].arguments, QVariant(QStringLiteral("{\"outbounds\":[]}")));
    QCOMPARE(_host->calls[1].arguments, QVariant(true));
    // stop carries no arguments, which the host records as an invalid QVariant.
    QVERIFY(!_host->calls[2].arguments.isValid());
}

void TestVpnBridge::errorRepliesAndMissingHostFail()
{
    // The host answers start with an error; its code is expected back as ChannelError::code.
    _host->failWith(QStringLiteral("start"), QStringLiteral("bad_config"), QStringLiteral("no"));
    try {
        awaitTask(_bridge->start(QStringLiteral("x")));
        QFAIL("start must fail when the engine answers with an error");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, QStringLiteral("bad_config"));
    }

    // With the host destroyed nothing serves the channel, and the call must fail with code
    // unavailable instead of hanging.
    _host.reset();
    try {
        awaitTask(_bridge->stop());
        QFAIL("stop must fail when no engine serves the channel");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, QStringLiteral("unavailable"));
    }
}

void TestVpnBridge::textForms()
{
    QCOMPARE(toString(VpnStatus::connecting), QStringLiteral("VpnStatus.connecting"));
    QCOMPARE((UrltestResult{QStringLiteral("hk"), 35}).toString(),
             QStringLiteral("UrltestResult(tag=hk, delayMs=35)"));
    // Speeds show as whole numbers, 10.4 as 10 and 2047.5 as 2048, and urltest counts results,
    // including the default-built second one.
    const VpnStatsEvent event{100, 2048, 10.4, 2047.5, {{QStringLiteral("a"), 1}, {}}};
    QCOMPARE(event.toString(), QStringLiteral("VpnStatsEvent(up=100B, down=2048B, upSpeed=10B/s, "
                                              "downSpeed=2048B/s, urltest=2nodes)"));
}

QTEST_GUILESS_MAIN(TestVpnBridge)
#include "tst_vpn_bridge.moc"
