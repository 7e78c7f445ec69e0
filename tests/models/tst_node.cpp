/*
 * Tests for the Node model and its list helpers. They cover decoding one node or a whole reply,
 * with defaults for missing or null fields and a DecodeError for wrong types. They also cover the
 * latency label, the latency-only copy, merging or applying measured latencies, and choosing the
 * effective node from a code. The helpers at the top build nodes with only id, region, latency and
 * status set, and reduce lists to ids or latencies for comparison.
 */
#include "models/node.h"
#include "models/node_list.h"
#include "models/node_selection.h"

#include <QTest>

namespace {

// The status is set only when one is given. Otherwise the Node's own default stays, which the
// decoding tests show to be "up".
Node node(const QString &id, const QString &region, qint64 pingMs, const QString &status = {})
{
    Node n;
    n.id = id;
    n.region = region;
    n.pingMs = pingMs;
    if (!status.isEmpty())
        n.status = status;
    return n;
}

QStringList ids(const QList<Node> &nodes)
{
    QStringList out;
    for (const Node &n : nodes)
        out << n.id;
    return out;
}

QList<qint64> pings(const QList<Node> &nodes)
{
    QList<qint64> out;
    for (const Node &n : nodes)
        out << n.pingMs;
    return out;
}

} // namespace

class TestNode : public QObject {
    Q_OBJECT

private slots:
    void fullObjectIsRead()
    {
        // The JSON has no latency field, so pingMs stays 0. The status "maintenance" makes
        // isDown() true.
        const Node n = Node::fromJson(QByteArray(R"({"id":"a-1","region":"JP","name_zh":"东京",
            "name_en":"Tokyo","host":"jp.example","port":443,"status":"maintenance"})"));
        QCOMPARE(n.id, QStringLiteral("a-1"));
        QCOMPARE(n.region, QStringLiteral("JP"));
        QCOMPARE(n.nameZh, QStringLiteral("东京"));
        QCOMPARE(n.nameEn, QStringLiteral("Tokyo"));
        QCOMPARE(n.host, QStringLiteral("jp.example"));
        QCOMPARE(n.port, 443);
        QCOMPARE(n.pingMs, 0);
        QVERIFY(n.isDown());
    }

    void missingAndNullTakeDefaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty object") << QByteArray("{}");
        QTest::newRow("all null") << QByteArray(R"({"id":null,"region":null,"name_zh":null,
            "name_en":null,"host":null,"port":null,"status":null})");
    }
    void missingAndNullTakeDefaults()
    {
        QFETCH(QByteArray, json);
        const Node n = Node::fromJson(json);
        QCOMPARE(n.id, QString());
        QCOMPARE(n.region, QStringLiteral("??"));
        QCOMPARE(n.nameZh, QString());
        QCOMPARE(n.nameEn, QString());
        QCOMPARE(n.host, QString());
        QCOMPARE(n.port, 0);
        QCOMPARE(n.status, QStringLiteral("up"));
        QVERIFY(!n.isDown());
    }

    void fractionalPortIsTruncated()
    {
        // A number with a fraction is accepted for the port and cut toward zero: 443.9 becomes
        // 443.
        QCOMPARE(Node::fromJson(QByteArray(R"({"port":443.9})")).port, 443);
    }

    void wrongTypeFails_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("port as text") << QByteArray(R"({"port":"443"})");
        QTest::newRow("id as number") << QByteArray(R"({"id":7})");
        QTest::newRow("status as bool") << QByteArray(R"({"status":true})");
        QTest::newRow("region as object") << QByteArray(R"({"region":{}})");
        // A number too large for a 64-bit integer is rejected rather than cut down to size.
        QTest::newRow("port beyond 2^63") << QByteArray(R"({"port":1e300})");
        QTest::newRow("not an object") << QByteArray(R"(["id"])");
        QTest::newRow("not JSON") << QByteArray(R"({"id":)");
    }
    void wrongTypeFails()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(DecodeError, Node::fromJson(json));
    }

    void replyIsDecoded_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("two nodes") << QByteArray(R"({"nodes":[{"id":"a"},{"id":"b"}]})")
                                   << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        // A null or absent "nodes" key gives an empty list, not a DecodeError.
        QTest::newRow("nodes null") << QByteArray(R"({"nodes":null})") << QStringList();
        QTest::newRow("nodes absent") << QByteArray(R"({"other":1})") << QStringList();
    }
    void replyIsDecoded()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        QCOMPARE(::ids(Node::listFromReply(body)), ids);
    }

    void badReplyFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("array body") << QByteArray("[]");
        QTest::newRow("nodes is object") << QByteArray(R"({"nodes":{}})");
        QTest::newRow("element is text") << QByteArray(R"({"nodes":[{"id":"a"},"b"]})");
        // A single bad field in one element makes the whole reply fail, so no partial list is
        // returned.
        QTest::newRow("one bad node fails all")
            << QByteArray(R"({"nodes":[{"id":"a"},{"id":"b","port":"80"}]})");
    }
    void badReplyFails()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(DecodeError, Node::listFromReply(body));
    }

    void pingLabel_data()
    {
        QTest::addColumn<qint64>("pingMs");
        QTest::addColumn<QString>("label");
        // Zero and negative latencies both show as a dash. Only a positive value shows as a number
        // followed by "ms".
        QTest::newRow("0") << qint64(0) << QStringLiteral("—");
        QTest::newRow("-1") << qint64(-1) << QStringLiteral("—");
        QTest::newRow("1") << qint64(1) << QStringLiteral("1ms");
        QTest::newRow("37") << qint64(37) << QStringLiteral("37ms");
    }
    void pingLabel()
    {
        QFETCH(qint64, pingMs);
        QFETCH(QString, label);
        QCOMPARE(node(QStringLiteral("a"), QStringLiteral("JP"), pingMs).pingLabel(), label);
    }

    void copyWithChangesOnlyTheLatency()
    {
        const Node original = Node::fromJson(QByteArray(R"({"id":"a","region":"DE","name_zh":"柏林",
            "name_en":"Berlin","host":"h","port":1,"status":"down"})"));
        Node expected = original;
        expected.pingMs = 41;
        // A status of "down" is used here, and every other field must come through unchanged next
        // to the new latency of 41.
        QCOMPARE(original.copyWith(41), expected);
    }

    void mergeKeepsKnownLatencies_data()
    {
        QTest::addColumn<QList<Node>>("current");
        QTest::addColumn<QList<Node>>("fresh");
        QTest::addColumn<QList<qint64>>("expected");
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
        const QString r = QStringLiteral("JP");
        // The result follows fresh's order, with latencies taken from current by id. Node c is new
        // and keeps 0. Node a carries 41 over. Node b carries its 0, giving {0, 41, 0}.
        QTest::newRow("known carried, new unknown")
            << QList<Node>{node(a, r, 41), node(b, r, 0)}
            << QList<Node>{node(c, r, 0), node(a, r, 0), node(b, r, 0)} << QList<qint64>{0, 41, 0};
        // When current holds the same id twice, the later entry's latency (55) is the one carried
        // over.
        QTest::newRow("later duplicate in current wins")
            << QList<Node>{node(a, r, 41), node(a, r, 55)} << QList<Node>{node(a, r, 0)}
            << QList<qint64>{55};
        // A latency of -1 in current is unknown and is not carried over, so fresh's 30 stays.
        QTest::newRow("unknown in current does not clear fresh")
            << QList<Node>{node(a, r, -1)} << QList<Node>{node(a, r, 30)} << QList<qint64>{30};
    }
    void mergeKeepsKnownLatencies()
    {
        QFETCH(QList<Node>, current);
        QFETCH(QList<Node>, fresh);
        QFETCH(QList<qint64>, expected);
        const QList<Node> merged = mergePings(current, fresh);
        QCOMPARE(pings(merged), expected);
        // Merging changes only latencies: the ids and their order always come from fresh.
        QCOMPARE(ids(merged), ids(fresh));
    }

    void mergeWithoutCurrentListKeepsFresh()
    {
        const QList<Node> fresh{node(QStringLiteral("a"), QStringLiteral("JP"), 0)};
        // With no current list, fresh is returned unchanged.
        QCOMPARE(mergePings(std::nullopt, fresh), fresh);
    }

    void measuredZeroNeverOverwrites()
    {
        const QString r = QStringLiteral("JP");
        const QList<Node> list{node(QStringLiteral("a"), r, 41), node(QStringLiteral("b"), r, 0),
                               node(QStringLiteral("c"), r, 20), node(QStringLiteral("d"), r, 9)};
        // A measured 0 for a is ignored, so a keeps 41. Nodes b and c take 33 and 18. Node d has
        // no result and keeps 9, giving {41, 33, 18, 9}.
        const QHash<QString, qint64> results{
            {QStringLiteral("a"), 0}, {QStringLiteral("b"), 33}, {QStringLiteral("c"), 18}};
        QCOMPARE(pings(applyLatencies(list, results)), (QList<qint64>{41, 33, 18, 9}));
    }

    void effectiveNode_data()
    {
        QTest::addColumn<QList<Node>>("nodes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expectedId");
        const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
        const QString jp = QStringLiteral("JP"), us = QStringLiteral("US");
        const QString down = QStringLiteral("maintenance");
        // With smartSelectCode, the lowest positive latency wins. Here C with 35 beats A with 80,
        // and B's 0 counts as unknown.
        QTest::newRow("auto: lowest known latency")
            << QList<Node>{node(a, jp, 80), node(b, jp, 0), node(c, jp, 35)} << smartSelectCode
            << c;
        QTest::newRow("auto: none measured gives first")
            << QList<Node>{node(a, jp, 0), node(b, jp, 0)} << smartSelectCode << a;
        QTest::newRow("auto: tie goes to earlier")
            << QList<Node>{node(a, jp, 35), node(b, jp, 35)} << smartSelectCode << a;
        QTest::newRow("auto: negative is unknown")
            << QList<Node>{node(a, jp, -5), node(b, jp, 900)} << smartSelectCode << b;
        // Status plays no part in the smart choice, so a node under maintenance with the lowest
        // latency is still picked.
        QTest::newRow("auto: down node still counts")
            << QList<Node>{node(a, jp, 50), node(b, jp, 10, down)} << smartSelectCode << b;
        // An empty id is not skipped either. The node with the empty id wins on latency, so the
        // expected id is empty.
        QTest::newRow("auto: empty id still counts")
            << QList<Node>{node(a, jp, 50), node(QString(), jp, 10)} << smartSelectCode
            << QString();
        QTest::newRow("region: first match")
            << QList<Node>{node(a, us, 10), node(b, jp, 90), node(c, jp, 20)} << jp << b;
        // A region code matches case-sensitively. When nothing matches, the first node is chosen,
        // even if another node has a lower latency.
        QTest::newRow("region: case-sensitive falls back to first")
            << QList<Node>{node(a, us, 10), node(b, jp, 90), node(c, jp, 20)}
            << QStringLiteral("jp") << a;
        QTest::newRow("region: unknown falls back to first, not smart")
            << QList<Node>{node(a, us, 90), node(b, jp, 10)} << QStringLiteral("DE") << a;
    }
    void effectiveNode()
    {
        QFETCH(QList<Node>, nodes);
        QFETCH(QString, code);
        QFETCH(QString, expectedId);
        QCOMPARE(::effectiveNode(nodes, code).id, expectedId);
    }

    void emptyListGivesPlaceholder_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("auto") << smartSelectCode;
        QTest::newRow("region") << QStringLiteral("JP");
    }
    void emptyListGivesPlaceholder()
    {
        QFETCH(QString, code);
        // On an empty list, both the smart code and a region code give the same placeholder node,
        // with region "··" and "Loading" names.
        const Node n = ::effectiveNode({}, code);
        QCOMPARE(n.id, QString());
        QCOMPARE(n.region, QStringLiteral("··"));
        QCOMPARE(n.nameZh, QStringLiteral("加载中"));
        QCOMPARE(n.nameEn, QStringLiteral("Loading"));
        QCOMPARE(n.pingMs, 0);
        QCOMPARE(n.host, QString());
        QCOMPARE(n.port, 0);
        QCOMPARE(n.status, QStringLiteral("up"));
    }
};

QTEST_GUILESS_MAIN(TestNode)
#include "tst_node.moc"
