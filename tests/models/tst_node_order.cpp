/*
 * Checks orderedRows, which takes a node list, the row indices to show, a set of starred ids and a
 * sort mode, and returns those rows in display order. Nodes are named by single letters, so each
 * ordering can be written and compared as a short string of ids.
 */
#include "models/node_order.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(NodeSort)

namespace {

// Nodes a to f in catalogue order, with these latencies (0: not measured).
QList<Node> catalogue(const QList<qint64> &pings)
{
    QList<Node> nodes;
    for (qsizetype i = 0; i < pings.size(); ++i) {
        Node n;
        n.id = QString(QChar(char16_t(u'a' + i)));
        n.pingMs = pings.at(i);
        nodes.append(n);
    }
    return nodes;
}

// Joins the ids of the given rows in the order the rows are listed; for example, rows {2, 5, 0} of
// the catalogue give "cfa".
QString idsOf(const QList<Node> &nodes, const QList<int> &rows)
{
    QString ids;
    for (int row : rows)
        ids += nodes.at(row).id;
    return ids;
}

} // namespace

class TestNodeOrder : public QObject {
    Q_OBJECT
private slots:
    void order_data();
    void order();
};

void TestNodeOrder::order_data()
{
    QTest::addColumn<QList<qint64>>("pings");
    QTest::addColumn<QString>("favourites");
    QTest::addColumn<NodeSort>("sort");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expected");
    // Under latency sort, positive latencies come first in rising order: c at 12, f at 45, then a
    // and d tied at 80 in catalogue order. b (0) and e (-1) both count as unmeasured and follow in
    // catalogue order, which gives "cfadbe".
    const QList<qint64> pings{80, 0, 12, 80, -1, 45};
    QTest::newRow("catalogue order")
        << pings << u""_s << NodeSort::catalogue << u"abcdef"_s << u"abcdef"_s;
    QTest::newRow("favourites lead, each group in catalogue order")
        << pings << u"fd"_s << NodeSort::catalogue << u"abcdef"_s << u"dfabce"_s;
    QTest::newRow("lowest latency first, unmeasured last, ties in catalogue order")
        << pings << u""_s << NodeSort::latency << u"abcdef"_s << u"cfadbe"_s;
    QTest::newRow("favourites lead, each group by latency")
        << pings << u"be"_s << NodeSort::latency << u"abcdef"_s << u"becfad"_s;
    QTest::newRow("a favourite that is not listed changes nothing")
        << pings << u"z"_s << NodeSort::latency << u"abcdef"_s << u"cfadbe"_s;
    // Only rows a, d and e are passed in. Starred e leads even though it is unmeasured, then a and
    // d follow tied at 80.
    QTest::newRow("only the rows asked for")
        << pings << u"e"_s << NodeSort::latency << u"ade"_s << u"ead"_s;
    QTest::newRow("nothing measured keeps catalogue order")
        << QList<qint64>{0, 0, 0} << u""_s << NodeSort::latency << u"abc"_s << u"abc"_s;
    QTest::newRow("an empty list")
        << QList<qint64>{} << u"a"_s << NodeSort::latency << u""_s << u""_s;
}

void TestNodeOrder::order()
{
    QFETCH(QList<qint64>, pings);
    QFETCH(QString, favourites);
    QFETCH(NodeSort, sort);
    QFETCH(QString, rows);
    QFETCH(QString, expected);
    const QList<Node> nodes = catalogue(pings);
    QSet<QString> starred;
    // Each character of favourites is one starred id, and each character of rows becomes an index
    // by subtracting 'a'.
    for (QChar c : favourites)
        starred.insert(QString(c));
    QList<int> picked;
    for (QChar c : rows)
        picked.append(c.unicode() - u'a');
    QCOMPARE(idsOf(nodes, orderedRows(nodes, picked, starred, sort)), expected);
}

QTEST_GUILESS_MAIN(TestNodeOrder)
#include "tst_node_order.moc"
