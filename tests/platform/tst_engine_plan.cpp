/*
 * Tests EnginePlan, which parses a JSON proxy configuration and refuses it, with a reason, when it
 * lacks what the host relies on. From an accepted configuration it exposes the tunnel tags, the
 * probe URL and the node addresses. It renders a new configuration whose listeners and leading
 * routing rules come from the ports the host supplies. The configuration's outbounds, own routing
 * rules and domain strategy are carried over; its listeners are dropped, the access log is set to
 * none and every outbound carries the host's mark.
 */
#include "platform/engine/engine_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Fragment that each valid configuration needs: a probe URL over plain http on loopback. The
// refusal rows show that https and a login in the probe URL are not accepted.
const QByteArray probe = R"("velquin":{"probeUrl":"http://127.0.0.1:8787/generate_204"})";
const QByteArray node = R"({"tag":"HK","protocol":"vless","settings":{}})";

// Wraps the given outbounds in the outbounds array and appends rest, which defaults to the probe
// fragment; config(node) gives {"outbounds":[node], probe}.
QByteArray config(const QByteArray &outbounds, const QByteArray &rest = probe)
{
    return "{\"outbounds\":[" + outbounds + "]," + rest + "}";
}

} // namespace

class TestEnginePlan : public QObject {
    Q_OBJECT
private slots:
    void refusesWhatTheHostCannotRelyOn_data();
    void refusesWhatTheHostCannotRelyOn();
    void rendersOnlyTheHostsListenersAndRules();
    void namesTheNodesItReaches();
    void transparentModeMarksEveryConnection_data();
    void transparentModeMarksEveryConnection();
};

void TestEnginePlan::refusesWhatTheHostCannotRelyOn_data()
{
    QTest::addColumn<QByteArray>("text");
    // Each row must be refused with a non-empty reason. A configuration needs a non-direct
    // outbound first, a unique tag on each outbound, and no tag containing ">>>" or taken by the
    // host's own API. Each outbound also needs a protocol. The probe must be loopback http without
    // a login. The last row pushes the text past a size limit with 1 << 20 bytes of padding.
    QTest::newRow("not JSON") << QByteArray("{");
    QTest::newRow("an array") << QByteArray("[]");
    QTest::newRow("no outbounds") << config("");
    QTest::newRow("only a direct outbound") << config(R"({"tag":"direct","protocol":"freedom"})");
    QTest::newRow("direct before the node")
        << config(R"({"tag":"direct","protocol":"freedom"},)" + node);
    QTest::newRow("no tag") << config(R"({"protocol":"vless"})");
    QTest::newRow("repeated tag") << config(node + "," + node);
    QTest::newRow("tag that splits counter names")
        << config(R"({"tag":"a>>>b","protocol":"vless"})");
    QTest::newRow("tag of the host's own") << config(R"({"tag":"velquin-api","protocol":"vless"})");
    QTest::newRow("no protocol") << config(R"({"tag":"HK"})");
    QTest::newRow("outbound not an object") << config("5");
    QTest::newRow("no probe address") << config(node, R"("x":1)");
    QTest::newRow("probe over https")
        << config(node, R"("velquin":{"probeUrl":"https://127.0.0.1/generate_204"})");
    QTest::newRow("probe with a login")
        << config(node, R"("velquin":{"probeUrl":"http://u:p@127.0.0.1/generate_204"})");
    QTest::newRow("too large") << config(node,
                                         probe + ",\"pad\":\"" + QByteArray(1 << 20, 'x') + "\"");
}

void TestEnginePlan::refusesWhatTheHostCannotRelyOn()
{
    QFETCH(QByteArray, text);
    QString why;
    QVERIFY(!EnginePlan::parse(text, &why));
    QVERIFY(!why.isEmpty());
}

void TestEnginePlan::rendersOnlyTheHostsListenersAndRules()
{
    // A configuration that asks for a listener open to everyone, an API and
    // an access log: none of it may reach the engine.
    const QByteArray text =
        config(node + R"(,{"tag":"JP","protocol":"vless"},{"tag":"direct","protocol":"freedom"})",
               probe + R"(,"inbounds":[{"listen":"0.0.0.0","port":1080,"protocol":"socks"}],)"
                       R"("log":{"access":"/tmp/access.log"},"api":{"tag":"x"},)"
                       R"("routing":{"domainStrategy":"IPIfNonMatch","rules":[)"
                       R"({"type":"field","ip":["1.0.1.0/24"],"outboundTag":"direct"}]})");
    QString why;
    const auto plan = EnginePlan::parse(text, &why);
    QVERIFY2(plan, qPrintable(why));
    // Tunnel tags are the outbounds other than direct, in configuration order.
    QCOMPARE(plan->tunnelTags, (QStringList{QStringLiteral("HK"), QStringLiteral("JP")}));
    QCOMPARE(plan->probeUrl.port(), 8787);

    const QJsonObject rendered =
        QJsonDocument::fromJson(plan->render({1001, 1002, 1003, {1004, 1005}})).object();
    QStringList listeners;
    for (const QJsonValue &inbound : rendered.value(QStringLiteral("inbounds")).toArray()) {
        QCOMPARE(inbound[QStringLiteral("listen")].toString(), QStringLiteral("127.0.0.1"));
        listeners.append(QString::number(inbound[QStringLiteral("port")].toInt()));
    }
    QCOMPARE(listeners, QStringLiteral("1001 1002 1003 1004 1005").split(QLatin1Char(' ')));
    QCOMPARE(rendered[QStringLiteral("log")][QStringLiteral("access")].toString(),
             QStringLiteral("none"));
    // All three outbounds are kept, direct included.
    QCOMPARE(rendered[QStringLiteral("outbounds")].toArray().size(), 3);

    // The host's rules first (API, then each probe port to its node), then
    // the configuration's own.
    const QJsonArray rules = rendered[QStringLiteral("routing")][QStringLiteral("rules")].toArray();
    // One host rule for the API, one per tunnel for its probe port, then the configuration's
    // single rule: 1 + 2 + 1 = 4.
    QCOMPARE(rules.size(), 4);
    QCOMPARE(rules.at(0)[QStringLiteral("outboundTag")].toString(), QStringLiteral("velquin-api"));
    QCOMPARE(rules.at(1)[QStringLiteral("outboundTag")].toString(), QStringLiteral("HK"));
    QCOMPARE(rules.at(2)[QStringLiteral("outboundTag")].toString(), QStringLiteral("JP"));
    QCOMPARE(rules.at(3)[QStringLiteral("outboundTag")].toString(), QStringLiteral("direct"));
    QCOMPARE(rendered[QStringLiteral("routing")][QStringLiteral("domainStrategy")].toString(),
             QStringLiteral("IPIfNonMatch"));
}

void TestEnginePlan::namesTheNodesItReaches()
{
    const auto plan = EnginePlan::parse(
        config(R"({"tag":"a","protocol":"vless","settings":{"vnext":[{"address":"198.51.100.2"},)"
               R"({"address":"node.example"}]}},)"
               R"({"tag":"b","protocol":"trojan","settings":{"servers":[{"address":"2001:db8::5"},)"
               R"({"address":"198.51.100.2"}]}},)"
               R"({"tag":"direct","protocol":"freedom","settings":{"redirect":"192.0.2.9:1"}})"),
        nullptr);
    QVERIFY(plan);
    QCOMPARE(plan->nodeAddresses,
             (QStringList{QStringLiteral("198.51.100.2"), QStringLiteral("node.example"),
                          QStringLiteral("2001:db8::5")}));
}

void TestEnginePlan::transparentModeMarksEveryConnection_data()
{
    QTest::addColumn<bool>("ipv6");
    QTest::addColumn<QStringList>("listeners");
    QTest::newRow("IPv4 only") << false
                               << QStringList{QStringLiteral("127.0.0.1/tcp/redirect"),
                                              QStringLiteral("127.0.0.1/udp/tproxy")};
    QTest::newRow("with IPv6") << true
                               << QStringList{QStringLiteral("127.0.0.1/tcp/redirect"),
                                              QStringLiteral("127.0.0.1/udp/tproxy"),
                                              QStringLiteral("::1/tcp/tproxy"),
                                              QStringLiteral("::1/udp/tproxy")};
}

void TestEnginePlan::transparentModeMarksEveryConnection()
{
    QFETCH(bool, ipv6);
    QFETCH(QStringList, listeners);
    const auto plan = EnginePlan::parse(
        config(R"({"tag":"HK","protocol":"vless","streamSettings":{"network":"tcp",)"
               R"("sockopt":{"mark":7}}},{"tag":"direct","protocol":"freedom"})"),
        nullptr);
    QVERIFY(plan);
    // transparent, transparentIpv6 and outboundMark are set by name because the brace list only
    // fills the listener ports.
    EnginePorts ports{1, 2, 3, {4}};
    ports.transparent = 40000;
    ports.transparentIpv6 = ipv6;
    ports.outboundMark = 0x564c0001;
    // Only inbounds on the transparent port are collected, each written as listen/network/tproxy
    // mode. IPv4 takes TCP by redirect and UDP by tproxy, while both IPv6 listeners use tproxy,
    // and each must follow redirects.
    const QJsonObject root = QJsonDocument::fromJson(plan->render(ports)).object();
    QStringList transparent;
    for (const QJsonValue &inbound : root.value(QStringLiteral("inbounds")).toArray()) {
        if (inbound[QStringLiteral("port")].toInt() != 40000)
            continue;
        QVERIFY(inbound[QStringLiteral("settings")][QStringLiteral("followRedirect")].toBool());
        transparent.append(
            inbound[QStringLiteral("listen")].toString() + QLatin1Char('/') +
            inbound[QStringLiteral("settings")][QStringLiteral("network")].toString() +
            QLatin1Char('/') +
            inbound[QStringLiteral("streamSettings")][QStringLiteral("sockopt")]
                   [QStringLiteral("tproxy")]
                       .toString());
    }
    QCOMPARE(transparent, listeners);
    // Every connection the engine makes carries the host's mark, whatever
    // the configuration asked for, and keeps its other stream settings.
    for (const QJsonValue &outbound : root.value(QStringLiteral("outbounds")).toArray())
        QCOMPARE(outbound[QStringLiteral("streamSettings")][QStringLiteral("sockopt")]
                         [QStringLiteral("mark")]
                             .toInteger(),
                 0x564c0001);
    // HK is the first outbound; its configuration asked for mark 7 together with network tcp.
    QCOMPARE(root[QStringLiteral("outbounds")][0][QStringLiteral("streamSettings")]
                 [QStringLiteral("network")]
                     .toString(),
             QStringLiteral("tcp"));
}

QTEST_GUILESS_MAIN(TestEnginePlan)
#include "tst_engine_plan.moc"
