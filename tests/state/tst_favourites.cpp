/*
 * Checks that NodeOrderController reads its favourites from the preferences as one id per line and
 * keeps only well-formed lines, writes stars and the sort order back so a second controller over
 * the same store sees them, refuses ids that could not be stored, and caps the list at
 * maxFavourites. Each test seeds an InMemoryPreferences under favouritesKey, builds a controller
 * over it, and reads the result through favourites(), isFavourite() and sort(). Persistence is
 * shown by letting the first controller go out of scope and building another over the same
 * preferences. A null store is also accepted, and changes then stay in memory only.
 */
#include "in_memory_preferences.h"
#include "state/node_order_controller.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

// Registers NodeSort with the meta-type system so it can serve as a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(NodeSort)

// The favourites and the order of the nodes page as the preferences keep them.
class TestFavourites : public QObject {
    Q_OBJECT
private slots:
    void storedListIsReadAsHostile_data();
    void storedListIsReadAsHostile();
    void changesAreKeptForTheNextRun_data();
    void changesAreKeptForTheNextRun();
    void unstorableIdIsRefused_data();
    void unstorableIdIsRefused();
    void storedListIsCut();
    void withoutAStoreChangesLastTheRun();
};

// Each row pairs raw stored text with the set it must read as. A bad line is dropped whole, never
// cleaned up: in the control-character row only n-hk has none, so it is the only survivor.
void TestFavourites::storedListIsReadAsHostile_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QStringList>("favourites");
    QTest::newRow("nothing stored") << QVariant() << QStringList{};
    QTest::newRow("one per line") << QVariant(u"n-jp\nn-us"_s) << QStringList{u"n-jp"_s, u"n-us"_s};
    QTest::newRow("blank lines and repeats")
        << QVariant(u"\n\nn-jp\n\nn-jp\n"_s) << QStringList{u"n-jp"_s};
    QTest::newRow("control characters drop the line")
        << QVariant(u"n-jp\rx\nn-\x1b[31mus\nn-sg\tx\nn-hk"_s) << QStringList{u"n-hk"_s};
    QTest::newRow("line separators drop the line")
        << QVariant(u"n-jp\u2028x\nn-us"_s) << QStringList{u"n-us"_s};
    // Together with the next row this pins the length bound: 256 characters are kept and 257 are
    // dropped, while the following line is still read.
    QTest::newRow("an overlong id")
        << QVariant(QString(257, u'x') + u"\nn-us"_s) << QStringList{u"n-us"_s};
    QTest::newRow("the longest id")
        << QVariant(QString(256, u'x')) << QStringList{QString(256, u'x')};
}

void TestFavourites::storedListIsReadAsHostile()
{
    QFETCH(QVariant, stored);
    QFETCH(QStringList, favourites);
    InMemoryPreferences preferences;
    // An invalid QVariant leaves the key absent, which is a different case from storing an empty
    // string.
    if (stored.isValid())
        preferences.values.insert(NodeOrderController::favouritesKey, stored);
    NodeOrderController order(&preferences);
    // favourites() is a set, so order and repeats in the expected list do not matter.
    QCOMPARE(order.favourites(), QSet<QString>(favourites.cbegin(), favourites.cend()));
}

void TestFavourites::changesAreKeptForTheNextRun_data()
{
    QTest::addColumn<QStringList>("starred");
    QTest::addColumn<QStringList>("unstarred");
    QTest::addColumn<NodeSort>("sort");
    QTest::newRow("one star, latency order")
        << QStringList{u"n-jp"_s} << QStringList{} << NodeSort::latency;
    QTest::newRow("stars and one taken back") << QStringList{u"n-jp"_s, u"n-us"_s, u"n-sg"_s}
                                              << QStringList{u"n-us"_s} << NodeSort::catalogue;
    QTest::newRow("every star taken back")
        << QStringList{u"n-jp"_s} << QStringList{u"n-jp"_s} << NodeSort::latency;
}

// Stars, a repeated star, unstars and a repeated sort all go through one controller, which is then
// dropped. A second controller over the same preferences must see exactly what the first one kept.
void TestFavourites::changesAreKeptForTheNextRun()
{
    QFETCH(QStringList, starred);
    QFETCH(QStringList, unstarred);
    QFETCH(NodeSort, sort);
    InMemoryPreferences preferences;
    QSet<QString> expected;
    {
        NodeOrderController order(&preferences);
        QSignalSpy favouritesChanged(&order, &NodeOrderController::favouritesChanged);
        QSignalSpy sortChanged(&order, &NodeOrderController::sortChanged);
        for (const QString &id : starred) {
            order.setFavourite(id, true);
            expected.insert(id);
        }
        // A second star of the same node is no change.
        order.setFavourite(starred.first(), true);
        for (const QString &id : unstarred) {
            order.setFavourite(id, false);
            expected.remove(id);
        }
        // Setting the same sort twice checks that the second call is no change.
        order.setSort(sort);
        order.setSort(sort);
        // Each real star or unstar emits once and the repeated star emits nothing. In the second
        // row that is 3 + 1 = 4 signals.
        QCOMPARE(favouritesChanged.size(), starred.size() + unstarred.size());
        // Catalogue order gives no signal at all, so it must be the starting sort. Latency gives
        // one signal even though it is set twice.
        QCOMPARE(sortChanged.size(), sort == NodeSort::catalogue ? 0 : 1);
        QCOMPARE(order.favourites(), expected);
    }
    // The first controller has been destroyed, so this one can only know the values through the
    // preferences.
    NodeOrderController next(&preferences);
    QCOMPARE(next.favourites(), expected);
    QCOMPARE(next.sort(), sort);
}

void TestFavourites::unstorableIdIsRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("empty") << QString();
    QTest::newRow("a line break") << u"n-jp\nn-us"_s;
    QTest::newRow("an escape") << u"n-\x1b]0;x\x07"_s;
    QTest::newRow("overlong") << QString(257, u'x');
}

// A refused id must leave no trace: no set entry, no signal, and no key written to the store.
void TestFavourites::unstorableIdIsRefused()
{
    QFETCH(QString, id);
    InMemoryPreferences preferences;
    NodeOrderController order(&preferences);
    QSignalSpy changed(&order, &NodeOrderController::favouritesChanged);
    order.setFavourite(id, true);
    QVERIFY(order.favourites().isEmpty());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!preferences.values.contains(NodeOrderController::favouritesKey));
}

// Stores maxFavourites + 5 ids. The first maxFavourites are kept in stored order, so n-0 survives
// and the last id is dropped.
void TestFavourites::storedListIsCut()
{
    InMemoryPreferences preferences;
    QStringList ids;
    for (qsizetype i = 0; i < NodeOrderController::maxFavourites + 5; ++i)
        ids.append(u"n-"_s + QString::number(i));
    preferences.values.insert(NodeOrderController::favouritesKey, ids.join(u'\n'));
    NodeOrderController order(&preferences);
    QCOMPARE(order.favourites().size(), NodeOrderController::maxFavourites);
    QVERIFY(order.isFavourite(u"n-0"_s));
    QVERIFY(!order.isFavourite(ids.last()));
    // Full: one more is refused rather than stored past the cap.
    order.setFavourite(u"n-extra"_s, true);
    QVERIFY(!order.isFavourite(u"n-extra"_s));
}

// With no preferences the controller still holds stars and sort for its own lifetime.
void TestFavourites::withoutAStoreChangesLastTheRun()
{
    NodeOrderController order(nullptr);
    order.setFavourite(u"n-jp"_s, true);
    order.setSort(NodeSort::latency);
    QVERIFY(order.isFavourite(u"n-jp"_s));
    QCOMPARE(order.sort(), NodeSort::latency);
}

QTEST_GUILESS_MAIN(TestFavourites)
#include "tst_favourites.moc"
