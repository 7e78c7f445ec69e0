/*
 * Round-trips control requests and replies through encodeRequest/parseRequest and
 * encodeReply/parseReply, and feeds both parsers malformed lines that must yield std::nullopt.
 * Each encoder must produce exactly one line ending in a newline, and the parsers are handed that
 * line with the newline chopped off. Encoded replies are also checked to hold no control character
 * or line separator, even when their texts carry them. Requests are parsed strictly; replies
 * tolerate absent or null optional fields but not wrong types, unknown values, duplicate keys or
 * over-long lines.
 */
#include "control/control_codec.h"

#include <QTest>

using namespace std::chrono_literals;

// Both types must be registered metatypes so QTest::addColumn and QFETCH can store them in data
// rows.
Q_DECLARE_METATYPE(ControlRequest)
Q_DECLARE_METATYPE(ControlReply)

namespace {

// A reply with every field set, texts that carry control characters of each
// kind a terminal might act on.
ControlReply fullReply()
{
    ControlReply reply;
    reply.result = ControlResult::failed;
    reply.lang = AppLang::en;
    reply.signedIn = true;
    reply.phase = VpnPhase::on;
    reply.node = ControlNode{QStringLiteral("JP"), QStringLiteral("东京\x1b]0;x\x07"),
                             QStringLiteral("Tokyo\u009b31m")};
    reply.smartSelect = true;
    reply.elapsed = 3723s;
    reply.latencyMs = 37;
    reply.message = QStringLiteral("line\nbreak\u2028and\x7f");
    return reply;
}

} // namespace

class TestControlCodec : public QObject {
    Q_OBJECT
private slots:
    void requestsCrossUnchanged_data();
    void requestsCrossUnchanged();
    void hostileRequestsAreRefused_data();
    void hostileRequestsAreRefused();
    void repliesCrossUnchangedAsOneSafeLine_data();
    void repliesCrossUnchangedAsOneSafeLine();
    void repliesAreReadLeniently();
    void brokenRepliesAreRefused_data();
    void brokenRepliesAreRefused();
};

void TestControlCodec::requestsCrossUnchanged_data()
{
    QTest::addColumn<ControlRequest>("request");
    QTest::newRow("status") << ControlRequest{ControlCommand::status, std::nullopt};
    QTest::newRow("connect") << ControlRequest{ControlCommand::connect, std::nullopt};
    QTest::newRow("connect to a node")
        << ControlRequest{ControlCommand::connect, QStringLiteral("JP")};
    // A node code of exactly maxNodeCode characters is still accepted; one more is refused in the
    // hostile rows.
    QTest::newRow("longest code") << ControlRequest{ControlCommand::connect,
                                                    QString(maxNodeCode, QLatin1Char('x'))};
    QTest::newRow("disconnect") << ControlRequest{ControlCommand::disconnect, std::nullopt};
    QTest::newRow("quit") << ControlRequest{ControlCommand::quit, std::nullopt};
}

void TestControlCodec::requestsCrossUnchanged()
{
    QFETCH(ControlRequest, request);
    const QByteArray line = encodeRequest(request);
    QVERIFY(line.endsWith('\n'));
    // One newline at the end and none inside, so each request is exactly one line.
    QCOMPARE(line.count('\n'), 1);
    // Equality with the input shows every field, including an absent node, survives the round
    // trip.
    QCOMPARE(parseRequest(line.chopped(1)), std::optional(request));
}

void TestControlCodec::hostileRequestsAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("status");
    QTest::newRow("array") << QByteArray(R"(["status"])");
    QTest::newRow("no command") << QByteArray(R"({"node":"JP"})");
    QTest::newRow("command not a text") << QByteArray(R"({"command":1})");
    QTest::newRow("unknown command") << QByteArray(R"({"command":"reboot"})");
    QTest::newRow("command in other case") << QByteArray(R"({"command":"Status"})");
    // status may not carry a node, even a valid one.
    QTest::newRow("node with status") << QByteArray(R"({"command":"status","node":"JP"})");
    QTest::newRow("node not a text") << QByteArray(R"({"command":"connect","node":7})");
    // An explicit null node is refused rather than read as absent, and so is an empty text.
    QTest::newRow("node null") << QByteArray(R"({"command":"connect","node":null})");
    QTest::newRow("empty node") << QByteArray(R"({"command":"connect","node":""})");
    QTest::newRow("node too long") << QByteArray(R"({"command":"connect","node":")") +
                                          QByteArray(maxNodeCode + 1, 'x') + QByteArray(R"("})");
    // Control characters and U+2028 are refused in a node even when written as JSON escapes.
    QTest::newRow("escape in node") << QByteArray(R"({"command":"connect","node":"JP\u001b[2J"})");
    QTest::newRow("line separator in node")
        << QByteArray(R"({"command":"connect","node":"JP\u2028"})");
    QTest::newRow("other key") << QByteArray(R"({"command":"quit","force":true})");
    // The JSON is 20 bytes, so the padding makes the line exactly maxRequestLine bytes long, and a
    // line of that length is already refused.
    QTest::newRow("at the cap") << QByteArray(R"({"command":"status"})") +
                                       QByteArray(maxRequestLine - 20, ' ');
    QTest::newRow("truncated") << QByteArray(R"({"command":"sta)");
    // Duplicate keys are refused whether the values differ or agree, and also when one spelling
    // differs only by a JSON escape, so the result never depends on which copy a decoder keeps.
    QTest::newRow("command twice") << QByteArray(R"({"command":"status","command":"disconnect"})");
    QTest::newRow("command twice, the same")
        << QByteArray(R"({"command":"quit","command":"quit"})");
    QTest::newRow("command twice, once escaped")
        << QByteArray(R"({"command":"status","comm\u0061nd":"quit"})");
    QTest::newRow("node twice") << QByteArray(R"({"command":"connect","node":"JP","node":"US"})");
}

void TestControlCodec::hostileRequestsAreRefused()
{
    QFETCH(QByteArray, line);
    QCOMPARE(parseRequest(line), std::nullopt);
}

void TestControlCodec::repliesCrossUnchangedAsOneSafeLine_data()
{
    QTest::addColumn<ControlReply>("reply");
    QTest::newRow("every field, hostile texts") << fullReply();
    QTest::newRow("defaults") << ControlReply{};
    ControlReply signedOut;
    signedOut.result = ControlResult::signedOut;
    signedOut.phase = VpnPhase::connecting;
    QTest::newRow("signed out while connecting") << signedOut;
}

void TestControlCodec::repliesCrossUnchangedAsOneSafeLine()
{
    QFETCH(ControlReply, reply);
    const QByteArray line = encodeReply(reply);
    QVERIFY(line.endsWith('\n'));
    const QString text = QString::fromUtf8(line.chopped(1));
    for (const QChar c : text)
        QVERIFY2(c.category() != QChar::Other_Control && c != QChar::LineSeparator,
                 qPrintable(QString::number(c.unicode(), 16)));
    // The escaped form must still decode to the very same texts.
    QCOMPARE(parseReply(line.chopped(1)), std::optional(reply));
}

void TestControlCodec::repliesAreReadLeniently()
{
    // Absent fields and a null lang take defaults: lang zh, phase off, no latency or message, and
    // a node with only a code gets empty names.
    const auto reply = parseReply(R"({"result":"unknown_node","node":{"code":"US"},"lang":null})");
    QVERIFY(reply);
    QCOMPARE(reply->result, ControlResult::unknownNode);
    QCOMPARE(reply->lang, AppLang::zh);
    QCOMPARE(reply->phase, VpnPhase::off);
    QCOMPARE(reply->node, std::optional(ControlNode{QStringLiteral("US"), {}, {}}));
    QCOMPARE(reply->latencyMs, std::nullopt);
    QCOMPARE(reply->message, std::nullopt);
}

void TestControlCodec::brokenRepliesAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("not JSON") << QByteArray("ok");
    QTest::newRow("no result") << QByteArray(R"({"phase":"on"})");
    // Unlike the optional fields, result is required and may not be null.
    QTest::newRow("null result") << QByteArray(R"({"result":null})");
    QTest::newRow("unknown result") << QByteArray(R"({"result":"maybe"})");
    QTest::newRow("unknown phase") << QByteArray(R"({"result":"ok","phase":"half"})");
    QTest::newRow("unknown language") << QByteArray(R"({"result":"ok","lang":"fr"})");
    QTest::newRow("flag as text") << QByteArray(R"({"result":"ok","signed_in":"yes"})");
    QTest::newRow("node as text") << QByteArray(R"({"result":"ok","node":"JP"})");
    QTest::newRow("node name as number") << QByteArray(R"({"result":"ok","node":{"name_en":1}})");
    // elapsed_seconds must be a non-negative number within the accepted range; 1e18 is beyond it.
    QTest::newRow("negative time") << QByteArray(R"({"result":"ok","elapsed_seconds":-1})");
    QTest::newRow("time beyond a lifetime")
        << QByteArray(R"({"result":"ok","elapsed_seconds":1e18})");
    QTest::newRow("latency as text") << QByteArray(R"({"result":"ok","latency_ms":"37"})");
    QTest::newRow("result twice") << QByteArray(R"({"result":"failed","result":"ok"})");
    QTest::newRow("node code twice")
        << QByteArray(R"({"result":"ok","node":{"code":"JP","code":"US"}})");
    // A message of maxReplyLine characters alone puts the line over maxReplyLine bytes.
    QTest::newRow("over the cap") << QByteArray(R"({"result":"ok","message":")") +
                                         QByteArray(maxReplyLine, 'x') + QByteArray(R"("})");
}

void TestControlCodec::brokenRepliesAreRefused()
{
    QFETCH(QByteArray, line);
    QCOMPARE(parseReply(line), std::nullopt);
}

QTEST_GUILESS_MAIN(TestControlCodec)
#include "tst_control_codec.moc"
