/*
 * Tests ChannelWire framing and the EngineWire message parsers. ChannelWire::frame turns a variant
 * into bytes. FrameReader takes appended bytes in any pieces and hands back one value per complete
 * frame. It stops for good at the first bad frame, which failed() then reports. The EngineWire
 * rows build requests, replies, error replies, greetings and events, and check that parsing
 * accepts only their exact shape.
 */
#include "platform/channels/channel_wire.h"
#include "platform/engine/engine_wire.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTest>
#include <QtEndian>

namespace {

// Builds a frame by hand: a four-byte big-endian body length followed by the body, so the tests
// can feed the reader any body they choose.
QByteArray framed(const QByteArray &body)
{
    QByteArray header(4, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), header.data());
    return header + body;
}

// Wraps the text "leaf" in depth single-element lists; depth 0 gives the bare string and depth 2
// gives [["leaf"]].
QVariant nested(int depth)
{
    QVariant value = QStringLiteral("leaf");
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

} // namespace

class TestChannelWire : public QObject {
    Q_OBJECT
private slots:
    void valuesCrossUnchanged_data();
    void valuesCrossUnchanged();
    void framesArriveInPieces();
    void brokenStreamsStop_data();
    void brokenStreamsStop();
    void requestsAreReadStrictly_data();
    void requestsAreReadStrictly();
    void serviceMessagesAreReadStrictly_data();
    void serviceMessagesAreReadStrictly();
};

void TestChannelWire::valuesCrossUnchanged_data()
{
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<QVariant>("received");
    QTest::newRow("null") << QVariant() << QVariant();
    // Integers arrive as qint64 whatever width they were sent with, while 2.0 stays a double
    // rather than becoming the integer 2.
    QTest::newRow("integer stays an integer") << QVariant(2) << QVariant(qint64(2));
    QTest::newRow("real stays a real") << QVariant(2.0) << QVariant(2.0);
    QTest::newRow("large integer") << QVariant(qint64(1) << 62) << QVariant(qint64(1) << 62);
    QTest::newRow("negative") << QVariant(-5) << QVariant(qint64(-5));
    QTest::newRow("text") << QVariant(QStringLiteral("岚蜥\n"))
                          << QVariant(QStringLiteral("岚蜥\n"));
    QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString());
    // Map values are converted one by one, including inside nested lists and maps: 10 and -1
    // arrive as qint64, while 1.5 stays a double.
    QTest::newRow("statistics")
        << QVariant(
               QVariantMap{{QStringLiteral("uploadBytes"), 10},
                           {QStringLiteral("uploadSpeed"), 1.5},
                           {QStringLiteral("urltestResults"),
                            QVariantList{QVariantMap{{QStringLiteral("tag"), QStringLiteral("a")},
                                                     {QStringLiteral("delayMs"), -1}}}}})
        << QVariant(
               QVariantMap{{QStringLiteral("uploadBytes"), qint64(10)},
                           {QStringLiteral("uploadSpeed"), 1.5},
                           {QStringLiteral("urltestResults"),
                            QVariantList{QVariantMap{{QStringLiteral("tag"), QStringLiteral("a")},
                                                     {QStringLiteral("delayMs"), qint64(-1)}}}}});
    // Exactly maxDepth levels of nesting is accepted; the broken-stream rows show that maxDepth +
    // 1 is refused.
    QTest::newRow("deepest allowed")
        << nested(ChannelWire::maxDepth) << nested(ChannelWire::maxDepth);
}

void TestChannelWire::valuesCrossUnchanged()
{
    QFETCH(QVariant, sent);
    QFETCH(QVariant, received);
    // frame returns an optional, which would be empty for a value that cannot be framed.
    const auto frame = ChannelWire::frame(sent);
    QVERIFY(frame);
    ChannelWire::FrameReader reader;
    reader.append(*frame);
    const auto value = reader.next();
    QVERIFY(value);
    QCOMPARE(value->metaType(), received.metaType());
    QCOMPARE(*value, received);
    // After the single frame is consumed, next gives nothing and the reader is not failed. An
    // empty result is therefore a wait for more bytes, not an error.
    QVERIFY(!reader.next());
    QVERIFY(!reader.failed());
}

void TestChannelWire::framesArriveInPieces()
{
    // Three frames back to back, which the loop below feeds to the reader one byte at a time.
    const QByteArray stream = *ChannelWire::frame(QStringLiteral("first")) +
                              *ChannelWire::frame(QVariantList{1, 2}) + *ChannelWire::frame(true);
    ChannelWire::FrameReader reader;
    QVariantList seen;
    for (const char byte : stream) {
        reader.append(QByteArray(1, byte));
        // The inner loop drains every frame completed by the latest byte, so the reader must keep
        // partial headers and bodies across appends.
        while (const auto value = reader.next())
            seen.append(*value);
    }
    QCOMPARE(seen,
             (QVariantList{QStringLiteral("first"), QVariantList{qint64(1), qint64(2)}, true}));
}

void TestChannelWire::brokenStreamsStop_data()
{
    QTest::addColumn<QByteArray>("stream");
    // Only a header is supplied, announcing one byte more than maxFrame, so the reader must refuse
    // on the length alone without waiting for a body.
    QByteArray huge(4, Qt::Uninitialized);
    qToBigEndian(quint32(ChannelWire::maxFrame + 1), huge.data());
    QTest::newRow("length over the limit") << huge;
    QTest::newRow("not CBOR") << framed(QByteArrayLiteral("\xff\xff"));
    // From here each body is CBOR that the reader still refuses. The cases are a second value
    // after the first, a byte string, the undefined value a default QCborValue holds, a tag, a map
    // key that is not text, and nesting past maxDepth.
    QTest::newRow("two values in one frame")
        << framed(QCborValue(1).toCbor() + QCborValue(2).toCbor());
    QTest::newRow("byte string") << framed(QCborValue(QByteArrayLiteral("raw")).toCbor());
    QTest::newRow("undefined") << framed(QCborValue().toCbor());
    QTest::newRow("tagged") << framed(
        QCborValue(QCborKnownTags::DateTimeString, QStringLiteral("2026-01-01T00:00:00Z"))
            .toCbor());
    QTest::newRow("number as key") << framed(QCborValue(QCborMap{{1, 2}}).toCbor());
    // fromVariant turns the nested lists into nested CBOR arrays one level deeper than allowed.
    QTest::newRow("too deep") << framed(
        QCborValue::fromVariant(nested(ChannelWire::maxDepth + 1)).toCbor());
}

void TestChannelWire::brokenStreamsStop()
{
    QFETCH(QByteArray, stream);
    ChannelWire::FrameReader reader;
    reader.append(stream);
    // next gives no value, and failed() is what tells a broken stream apart from an incomplete
    // frame.
    QVERIFY(!reader.next());
    QVERIFY(reader.failed());
    // Nothing after a broken frame is read, even a good one.
    reader.append(*ChannelWire::frame(1));
    QVERIFY(!reader.next());
}

void TestChannelWire::requestsAreReadStrictly_data()
{
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<bool>("accepted");
    // Starts from a valid request with id 3, method "start" and text arguments. Each extra entry
    // adds or replaces that key, and an invalid QVariant removes it. For example, {"id": invalid}
    // leaves only method and arguments.
    const auto request = [](const QVariantMap &extra) {
        QVariantMap map{{QStringLiteral("id"), qint64(3)},
                        {QStringLiteral("method"), QStringLiteral("start")},
                        {QStringLiteral("arguments"), QStringLiteral("{}")}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            if (it.value().isValid())
                map.insert(it.key(), it.value());
            else
                map.remove(it.key());
        return QVariant(map);
    };
    QTest::newRow("request") << request({}) << true;
    // arguments may be missing, while id and method are required and no other key is allowed.
    QTest::newRow("no arguments") << request({{QStringLiteral("arguments"), QVariant()}}) << true;
    QTest::newRow("unknown key") << request({{QStringLiteral("user"), QStringLiteral("root")}})
                                 << false;
    QTest::newRow("no id") << request({{QStringLiteral("id"), QVariant()}}) << false;
    // The id must be a non-negative integer; a real is refused even when its value is whole.
    QTest::newRow("real id") << request({{QStringLiteral("id"), 3.0}}) << false;
    QTest::newRow("negative id") << request({{QStringLiteral("id"), qint64(-1)}}) << false;
    QTest::newRow("method not text") << request({{QStringLiteral("method"), true}}) << false;
    QTest::newRow("empty method") << request({{QStringLiteral("method"), QString()}}) << false;
    // A method name of 65 characters is refused, as is an empty one.
    QTest::newRow("long method") << request({{QStringLiteral("method"), QString(65, u'a')}})
                                 << false;
    QTest::newRow("list") << QVariant(QVariantList{}) << false;
}

void TestChannelWire::requestsAreReadStrictly()
{
    QFETCH(QVariant, message);
    QFETCH(bool, accepted);
    const auto request = EngineWire::parseRequest(message);
    QCOMPARE(request.has_value(), accepted);
    if (accepted) {
        QCOMPARE(request->id, 3);
        QCOMPARE(request->method, QStringLiteral("start"));
        // A request rebuilt with EngineWire::request parses again to the same arguments, so
        // building and parsing agree.
        const auto again = EngineWire::parseRequest(EngineWire::request(*request));
        QVERIFY(again);
        QCOMPARE(again->arguments, request->arguments);
    }
}

void TestChannelWire::serviceMessagesAreReadStrictly_data()
{
    QTest::addColumn<QVariant>("message");
    QTest::addColumn<QString>("kind");
    // These rows use the EngineWire builders and name the kind expected back; in the rows below,
    // an empty kind means the message must be refused.
    QTest::newRow("greeting") << EngineWire::hello() << QStringLiteral("hello");
    QTest::newRow("reply") << EngineWire::reply(4, QVariantMap{}) << QStringLiteral("reply");
    QTest::newRow("error reply") << EngineWire::errorReply(4, QStringLiteral("bad_config"),
                                                           QStringLiteral("why"))
                                 << QStringLiteral("error");
    QTest::newRow("event") << EngineWire::event(QStringLiteral("velquin/vpn/status"),
                                                QStringLiteral("on"))
                           << QStringLiteral("event");
    // Refused cases: a greeting naming another service, a reply with an extra key, an error with
    // no code, an event whose channel is not text, and a bare string.
    QTest::newRow("greeting of another service")
        << QVariant(QVariantMap{{QStringLiteral("hello"), QStringLiteral("other")}}) << QString();
    QTest::newRow("reply with an extra key")
        << QVariant(QVariantMap{{QStringLiteral("id"), qint64(1)},
                                {QStringLiteral("result"), 1},
                                {QStringLiteral("more"), 1}})
        << QString();
    QTest::newRow("error without a code")
        << QVariant(QVariantMap{{QStringLiteral("id"), qint64(1)},
                                {QStringLiteral("error"),
                                 QVariantMap{{QStringLiteral("message"), QStringLiteral("x")}}}})
        << QString();
    QTest::newRow("event naming no channel")
        << QVariant(QVariantMap{{QStringLiteral("channel"), 5}, {QStringLiteral("event"), 1}})
        << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("on")) << QString();
}

void TestChannelWire::serviceMessagesAreReadStrictly()
{
    QFETCH(QVariant, message);
    QFETCH(QString, kind);
    const auto parsed = EngineWire::parseServiceMessage(message);
    QCOMPARE(parsed.has_value(), !kind.isEmpty());
    if (!parsed)
        return;
    // Replies and error replies both parse to the Reply alternative. An error reply is the one
    // with errorCode set, and only then are its code and message compared.
    if (kind == QLatin1String("hello")) {
        QVERIFY(std::holds_alternative<EngineWire::Hello>(*parsed));
    } else if (kind == QLatin1String("event")) {
        const auto &event = std::get<EngineWire::Event>(*parsed);
        QCOMPARE(event.channel, QStringLiteral("velquin/vpn/status"));
        QCOMPARE(event.value, QVariant(QStringLiteral("on")));
    } else {
        // std::get throws if the parsed alternative is not Reply, which fails the test here
        // instead of reading the wrong type.
        const auto &reply = std::get<EngineWire::Reply>(*parsed);
        QCOMPARE(reply.id, 4);
        QCOMPARE(reply.errorCode.has_value(), kind == QLatin1String("error"));
        if (reply.errorCode) {
            QCOMPARE(*reply.errorCode, QStringLiteral("bad_config"));
            QCOMPARE(reply.errorMessage, QStringLiteral("why"));
        }
    }
}

QTEST_GUILESS_MAIN(TestChannelWire)
#include "tst_channel_wire.moc"
