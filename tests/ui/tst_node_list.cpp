/*
 * Tests the node list: a catalogue model exposing nodes with language-dependent text, a filter
 * model over it that searches, stars and sorts, and helpers for signal bars and flag images. Most
 * tests load the five-node sample and change one input: the query, sort, favourites, selected
 * region, language, or a new node list. They then check both the resulting row ids and the exact
 * change signals a view would get, which decide whether its delegates are kept, moved or rebuilt.
 * TestedFilter attaches Qt's model tester, so each of those changes is also checked for model
 * consistency.
 */
#include "l10n/app_text.h"
#include "ui/nodes/country_code.h"
#include "ui/nodes/node_catalogue_model.h"
#include "ui/nodes/node_filter_model.h"
#include "ui/nodes/signal_bars.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a node with just the fields these tests read; a ping of 0 stands for unmeasured, and the
// status is up unless given.
Node node(const QString &id, const QString &region, const QString &zh, const QString &en,
          qint64 ping = 0, const QString &status = QStringLiteral("up"))
{
    Node n;
    n.id = id;
    n.region = region;
    n.nameZh = zh;
    n.nameEn = en;
    n.pingMs = ping;
    n.status = status;
    return n;
}

QList<Node> sampleCatalogue()
{
    // Ids run 1 to 5 in list order. Tokyo and Osaka share JP, and Singapore is the only node not
    // up; the region, down-node and sorting rows are built on this.
    return {node(u"1"_s, u"JP"_s, u"东京"_s, u"Tokyo"_s, 37),
            node(u"2"_s, u"US"_s, u"洛杉矶"_s, u"Los Angeles"_s, 140),
            node(u"3"_s, u"JP"_s, u"大阪"_s, u"Osaka"_s, 52),
            node(u"4"_s, u"SG"_s, u"新加坡"_s, u"Singapore"_s, 0, u"maintenance"_s),
            node(u"5"_s, u"HK"_s, u"香港"_s, u"Hong Kong"_s, 12)};
}

// The ids of the rows, or only of those whose flag role is set.
QStringList idsOf(const QAbstractItemModel &model, int flagRole = -1)
{
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        // A negative role means no filtering; otherwise only rows whose role reads true are kept,
        // still in row order.
        if (flagRole < 0 || index.data(flagRole).toBool())
            ids.append(index.data(NodeCatalogueModel::IdRole).toString());
    }
    return ids;
}

QStringList markedIdsOf(const QAbstractItemModel &model)
{
    // SelectedRole is what marks nodes of the selected region.
    return idsOf(model, NodeCatalogueModel::SelectedRole);
}

// The sample catalogue through a search, checked by Qt's model tester at
// every change.
struct TestedFilter {
    // Members are built in declaration order: the catalogue before the filter that wraps it, and
    // the tester last so it watches the filter from the start. Destruction runs in reverse.
    NodeCatalogueModel catalogue{AppText::of(AppLang::en)};
    NodeFilterModel filter{&catalogue};
    QAbstractItemModelTester tester{&filter,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest};

    // The nodes are loaded after the tester is attached, so the initial fill is checked as well.
    TestedFilter() { catalogue.setNodes(sampleCatalogue()); }
};

} // namespace

class TestNodeList : public QObject {
    Q_OBJECT

private slots:
    void searchKeepsMatchingNodesInOrder_data();
    void searchKeepsMatchingNodesInOrder();
    void selectedRegionMarksEveryInServiceNodeOfIt_data();
    void selectedRegionMarksEveryInServiceNodeOfIt();
    void rowsShowNamesLatencyAndBarsInTheLanguage();
    void newLatenciesChangeRowsInPlace();
    void catalogueChangesMoveOnlyTheStretchThatDiffers();
    void filterFollowsCatalogueChanges();
    void starsAndOrderArrangeTheRows_data();
    void starsAndOrderArrangeTheRows();
    void aStarIsOneMove_data();
    void aStarIsOneMove();
    void aChangeOfOrderKeepsEveryRow();
    void latenciesReorderOnlyByLatency_data();
    void latenciesReorderOnlyByLatency();
    void signalBars_data();
    void signalBars();
    void flags_data();
    void flags();
};

void TestNodeList::searchKeepsMatchingNodesInOrder_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    const QStringList all{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // An empty or spaces-only query keeps every row in catalogue order, and matching ignores case,
    // so TOKYO and jp both find their nodes.
    QTest::newRow("empty") << u""_s << all;
    QTest::newRow("spaces only") << u"   "_s << all;
    QTest::newRow("english name, any case") << u"TOKYO"_s << QStringList{u"1"_s};
    QTest::newRow("region") << u"jp"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("region upper") << u"JP"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("chinese name") << u"香港"_s << QStringList{u"5"_s};
    // Names and region run together without separators.
    QTest::newRow("across name and region") << u"osakajp"_s << QStringList{u"3"_s};
    // White space is kept as typed: " jp" only where a space precedes jp.
    QTest::newRow("leading space kept") << u" jp"_s << QStringList{};
    QTest::newRow("inner space kept") << u"g k"_s << QStringList{u"5"_s};
    // Being down does not hide a node from a search.
    QTest::newRow("down nodes are listed") << u"singapore"_s << QStringList{u"4"_s};
    QTest::newRow("no match") << u"zurich"_s << QStringList{};
}

void TestNodeList::searchKeepsMatchingNodesInOrder()
{
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    TestedFilter tested;
    NodeFilterModel &filter = tested.filter;
    filter.setQuery(query);
    QCOMPARE(idsOf(filter), ids);
    // Back to everything.
    filter.setQuery(QString());
    // Clearing the query must bring all five rows back.
    QCOMPARE(filter.rowCount(), 5);
}

void TestNodeList::selectedRegionMarksEveryInServiceNodeOfIt_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("marked");
    // Only an exact region code marks nodes, and only nodes that are up. AUTO, lower-case jp, SG
    // (whose one node is down) and unknown DE all mark nothing.
    QTest::newRow("smart select marks nothing") << u"AUTO"_s << QStringList{};
    QTest::newRow("two nodes share the region") << u"JP"_s << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("case-sensitive") << u"jp"_s << QStringList{};
    QTest::newRow("a down node is never marked") << u"SG"_s << QStringList{};
    QTest::newRow("unknown region") << u"DE"_s << QStringList{};
}

void TestNodeList::selectedRegionMarksEveryInServiceNodeOfIt()
{
    QFETCH(QString, code);
    QFETCH(QStringList, marked);
    NodeCatalogueModel catalogue(AppText::of(AppLang::en));
    NodeFilterModel filter(&catalogue);
    catalogue.setNodes(sampleCatalogue());
    // Selecting HK first gives an old mark on node 5, whose removal must also be signalled when
    // the code changes.
    catalogue.setSelectedCode(QStringLiteral("HK"));
    QSignalSpy changes(&filter, &QAbstractItemModel::dataChanged);
    catalogue.setSelectedCode(code);
    QCOMPARE(markedIdsOf(filter), marked);
    // The view hears of the old mark going and each new one coming.
    QStringList touched;
    for (const auto &change : changes) {
        const auto top = change.at(0).value<QModelIndex>().row();
        const auto bottom = change.at(1).value<QModelIndex>().row();
        for (int row = top; row <= bottom; ++row)
            touched.append(filter.index(row).data(NodeCatalogueModel::IdRole).toString());
    }
    // The rows expected to be touched are the new marks plus node 5 losing its mark; both lists
    // are sorted because the order of the signals is not asserted.
    QStringList expected = marked;
    expected.append(QStringLiteral("5"));
    touched.sort();
    expected.sort();
    QCOMPARE(touched, expected);

    // Marks follow the search.
    filter.setQuery(QStringLiteral("osaka"));
    QCOMPARE(markedIdsOf(filter), marked.contains(u"3"_s) ? QStringList{u"3"_s} : QStringList{});
}

void TestNodeList::rowsShowNamesLatencyAndBarsInTheLanguage()
{
    // With Chinese text the name is the Chinese one and the subtitle the English one; 37 ms gives
    // 3 bars.
    NodeCatalogueModel catalogue(AppText::of(AppLang::zh));
    catalogue.setNodes(sampleCatalogue());
    const QModelIndex tokyo = catalogue.index(0);
    QCOMPARE(tokyo.data(NodeCatalogueModel::NameRole).toString(), QStringLiteral("东京"));
    QCOMPARE(tokyo.data(NodeCatalogueModel::SubtitleRole).toString(), QStringLiteral("Tokyo"));
    QCOMPARE(tokyo.data(NodeCatalogueModel::PingLabelRole).toString(), QStringLiteral("37ms"));
    QCOMPARE(tokyo.data(NodeCatalogueModel::BarsRole).toInt(), 3);
    QCOMPARE(tokyo.data(NodeCatalogueModel::AccessibleNameRole).toString(),
             QStringLiteral("东京, 37ms"));
    // Row 3 is Singapore, under maintenance, which reads as down; its accessible name gives the
    // unavailable wording in place of a latency.
    const QModelIndex singapore = catalogue.index(3);
    QVERIFY(singapore.data(NodeCatalogueModel::DownRole).toBool());
    QCOMPARE(singapore.data(NodeCatalogueModel::AccessibleNameRole).toString(),
             QStringLiteral("新加坡, 不可用"));

    QSignalSpy changes(&catalogue, &QAbstractItemModel::dataChanged);
    // A language change arrives as a single dataChanged, and the indexes taken earlier now read
    // the English strings.
    catalogue.setText(AppText::of(AppLang::en));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(tokyo.data(NodeCatalogueModel::NameRole).toString(), QStringLiteral("Tokyo"));
    QCOMPARE(singapore.data(NodeCatalogueModel::AccessibleNameRole).toString(),
             QStringLiteral("Singapore, Unavailable"));
}

void TestNodeList::newLatenciesChangeRowsInPlace()
{
    NodeCatalogueModel catalogue(AppText::of(AppLang::en));
    QAbstractItemModelTester tester(&catalogue,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    catalogue.setNodes(sampleCatalogue());
    QSignalSpy inserted(&catalogue, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&catalogue, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&catalogue, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&catalogue, &QAbstractItemModel::dataChanged);

    // Rows 1, 2 and 4 get new latencies. Rows 1 and 2 are adjacent, so they arrive as one range,
    // and row 4 as another.
    QList<Node> measured = sampleCatalogue();
    measured[1] = measured[1].copyWith(88);
    measured[2] = measured[2].copyWith(95);
    measured[4] = measured[4].copyWith(20);
    catalogue.setNodes(measured);

    // New latencies must never insert, remove or reset rows.
    QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);
    // Rows 1-2 in one run, row 4 in another; rows 0 and 3 untouched.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 2);
    QCOMPARE(changed.at(1).at(0).value<QModelIndex>().row(), 4);
    // Told by role: a new latency leaves what a search matches alone.
    const auto roles = changed.at(0).at(2).value<QList<int>>();
    QVERIFY(roles.contains(NodeCatalogueModel::PingLabelRole));
    QVERIFY(roles.contains(NodeCatalogueModel::BarsRole));
    QVERIFY(!roles.contains(NodeCatalogueModel::NameRole));
    // Osaka at 95 ms falls to 1 bar, since 90 ms and above lights one.
    QCOMPARE(catalogue.index(2).data(NodeCatalogueModel::BarsRole).toInt(), 1);

    changed.clear();
    // Setting an identical list again must signal nothing.
    catalogue.setNodes(measured);
    QCOMPARE(changed.size(), 0);
}

void TestNodeList::catalogueChangesMoveOnlyTheStretchThatDiffers()
{
    NodeCatalogueModel catalogue(AppText::of(AppLang::en));
    QAbstractItemModelTester tester(&catalogue,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    catalogue.setNodes(sampleCatalogue());
    QSignalSpy inserted(&catalogue, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&catalogue, &QAbstractItemModel::rowsRemoved);

    // Node 3 goes, a new node comes in its place, node 5 is renamed.
    QList<Node> next = sampleCatalogue();
    next[2] = node(u"9"_s, u"DE"_s, u"法兰克福"_s, u"Frankfurt"_s, 60);
    next[4].nameEn = QStringLiteral("Hong Kong 2");
    catalogue.setNodes(next);

    // The replaced node is removed and the new one inserted as the single row 2 (first and last
    // are both 2). Renamed node 5 stays in place, with no insert or remove of its own.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 2);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(idsOf(catalogue), (QStringList{u"1"_s, u"2"_s, u"9"_s, u"4"_s, u"5"_s}));
    // The renamed node is found by its new name.
    QCOMPARE(catalogue.searchText(4), QStringLiteral("香港hong kong 2hk"));

    // An empty list clears every row, and refilling restores the catalogue order.
    catalogue.setNodes({});
    QCOMPARE(catalogue.rowCount(), 0);
    catalogue.setNodes(sampleCatalogue());
    QCOMPARE(idsOf(catalogue), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
}

void TestNodeList::starsAndOrderArrangeTheRows_data()
{
    QTest::addColumn<QStringList>("favourites");
    QTest::addColumn<bool>("byLatency");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    // Latencies: 1 37, 2 140, 3 52, 4 unmeasured (down), 5 12.
    QTest::newRow("catalogue") << QStringList{} << false << u""_s
                               << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // By latency, fastest first and the unmeasured down node last: 12, 37, 52 and 140 ms, then
    // node 4.
    QTest::newRow("latency, unmeasured last")
        << QStringList{} << true << u""_s << QStringList{u"5"_s, u"1"_s, u"3"_s, u"2"_s, u"4"_s};
    // Starred rows come first, in catalogue order (2 before 4, not the order they were listed in),
    // then the rest. Sorted by latency, the stars still lead and the others follow by latency.
    QTest::newRow("stars on top") << QStringList{u"4"_s, u"2"_s} << false << u""_s
                                  << QStringList{u"2"_s, u"4"_s, u"1"_s, u"3"_s, u"5"_s};
    QTest::newRow("stars on top by latency") << QStringList{u"4"_s, u"2"_s} << true << u""_s
                                             << QStringList{u"2"_s, u"4"_s, u"5"_s, u"1"_s, u"3"_s};
    // The search narrows the list to JP (1 and 3), and the star then lifts 3 above the faster 1.
    QTest::newRow("a search keeps both")
        << QStringList{u"3"_s} << true << u"jp"_s << QStringList{u"3"_s, u"1"_s};
}

void TestNodeList::starsAndOrderArrangeTheRows()
{
    QFETCH(QStringList, favourites);
    QFETCH(bool, byLatency);
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    TestedFilter tested;
    NodeCatalogueModel &catalogue = tested.catalogue;
    NodeFilterModel &filter = tested.filter;
    filter.setQuery(query);
    filter.setSort(byLatency ? NodeSort::latency : NodeSort::catalogue);
    // Favourites are passed as a set, so the order they were listed in has no effect.
    catalogue.setFavourites(QSet<QString>(favourites.cbegin(), favourites.cend()));
    QCOMPARE(idsOf(filter), ids);
    // Only stars among the rows shown are counted, so the favourite total equals the starred ids
    // that passed the search.
    QCOMPARE(idsOf(filter, NodeCatalogueModel::FavouriteRole).size(),
             std::count_if(favourites.cbegin(), favourites.cend(),
                           [&](const QString &id) { return ids.contains(id); }));
    // Rows still name their nodes for a choice.
    for (int row = 0; row < filter.rowCount(); ++row)
        QCOMPARE(catalogue.node(filter.sourceRow(row)).id, ids.at(row));
}

void TestNodeList::aStarIsOneMove_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("star");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("ids");
    // Starring moves a row to the end of the starred block. Unstarring puts it back at its
    // catalogue place, after the stars that remain.
    QTest::newRow("the last row to the top")
        << QStringList{} << u"5"_s << true << QStringList{u"5"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("behind the other star") << QStringList{u"1"_s} << u"4"_s << true
                                           << QStringList{u"1"_s, u"4"_s, u"2"_s, u"3"_s, u"5"_s};
    QTest::newRow("back to its place") << QStringList{u"1"_s, u"4"_s} << u"1"_s << false
                                       << QStringList{u"4"_s, u"1"_s, u"2"_s, u"3"_s, u"5"_s};
}

void TestNodeList::aStarIsOneMove()
{
    QFETCH(QStringList, before);
    QFETCH(QString, star);
    QFETCH(bool, on);
    QFETCH(QStringList, ids);
    TestedFilter tested;
    NodeCatalogueModel &catalogue = tested.catalogue;
    NodeFilterModel &filter = tested.filter;
    QSet<QString> starred(before.cbegin(), before.cend());
    catalogue.setFavourites(starred);
    // The spies are attached after the starting favourites are set, so only the single toggle is
    // counted.
    QSignalSpy moved(&filter, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(&filter, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&filter, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    if (on)
        starred.insert(star);
    else
        starred.remove(star);
    catalogue.setFavourites(starred);
    QCOMPARE(idsOf(filter), ids);
    // A view keeps every other delegate, and the starred one says so.
    QCOMPARE(moved.size(), 1);
    QCOMPARE(inserted.size() + removed.size(), 0);
    // The one dataChanged is for the toggled row at its new place and carries its new favourite
    // flag.
    QCOMPARE(changed.size(), 1);
    const int row = changed.at(0).at(0).value<QModelIndex>().row();
    QCOMPARE(filter.index(row).data(NodeCatalogueModel::IdRole).toString(), star);
    QCOMPARE(filter.index(row).data(NodeCatalogueModel::FavouriteRole).toBool(), on);
}

void TestNodeList::aChangeOfOrderKeepsEveryRow()
{
    TestedFilter tested;
    NodeFilterModel &filter = tested.filter;
    // A persistent index on Hong Kong, last in catalogue order, must follow its row through the
    // re-sort.
    const QPersistentModelIndex hongKong = filter.index(4);
    QSignalSpy inserted(&filter, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&filter, &QAbstractItemModel::rowsRemoved);
    QSignalSpy sorted(&filter, &QAbstractItemModel::layoutChanged);
    filter.setSort(NodeSort::latency);
    // A view keeps its delegates and reads them again; what it holds follows its row.
    QCOMPARE(inserted.size() + removed.size(), 0);
    // The re-sort arrives as one layoutChanged with the vertical-sort hint, rather than as
    // removals and inserts.
    QCOMPARE(sorted.size(), 1);
    QCOMPARE(sorted.at(0).at(1).value<QAbstractItemModel::LayoutChangeHint>(),
             QAbstractItemModel::VerticalSortHint);
    // Hong Kong's 12 ms is the fastest, so its row moves to 0.
    QCOMPARE(hongKong.row(), 0);
    QCOMPARE(hongKong.data(NodeCatalogueModel::IdRole).toString(), u"5"_s);
}

void TestNodeList::latenciesReorderOnlyByLatency_data()
{
    QTest::addColumn<bool>("byLatency");
    QTest::addColumn<QStringList>("ids");
    // In catalogue order, new latencies leave the order alone.
    QTest::newRow("catalogue order stays")
        << false << QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s};
    // Los Angeles now answers fastest; Hong Kong lost its figure.
    QTest::newRow("latency order follows")
        << true << QStringList{u"2"_s, u"1"_s, u"3"_s, u"4"_s, u"5"_s};
}

void TestNodeList::latenciesReorderOnlyByLatency()
{
    QFETCH(bool, byLatency);
    QFETCH(QStringList, ids);
    TestedFilter tested;
    NodeCatalogueModel &catalogue = tested.catalogue;
    NodeFilterModel &filter = tested.filter;
    filter.setSort(byLatency ? NodeSort::latency : NodeSort::catalogue);
    QList<Node> measured = sampleCatalogue();
    // Los Angeles drops to 5 ms and Hong Kong to 0 (unmeasured). By latency, node 2 leads, then 1
    // and 3, and 5 joins 4 at the end in catalogue order.
    measured[1] = measured[1].copyWith(5);
    measured[4] = measured[4].copyWith(0);
    catalogue.setNodes(measured);
    QCOMPARE(idsOf(filter), ids);
    // The label is read at node 2's row, wherever the sort placed it.
    QCOMPARE(filter.index(int(ids.indexOf(u"2"_s))).data(NodeCatalogueModel::PingLabelRole),
             QVariant(u"5ms"_s));
}

void TestNodeList::filterFollowsCatalogueChanges()
{
    TestedFilter tested;
    NodeCatalogueModel &catalogue = tested.catalogue;
    NodeFilterModel &filter = tested.filter;
    // Every English name holds an "o", but only Hong Kong holds "on".
    filter.setQuery(QStringLiteral("o"));
    QCOMPARE(idsOf(filter), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    filter.setQuery(QStringLiteral("on"));
    QCOMPARE(idsOf(filter), (QStringList{u"5"_s}));

    // A node that no longer matches leaves, one that now matches comes,
    // and rows shift in the catalogue under the kept ones.
    QList<Node> next = sampleCatalogue();
    // Dropping Tokyo shifts every catalogue row up by one. Osaka's new name contains "on" and
    // joins. Hong Kong, renamed Kowloon, still matches and gets a new latency.
    next.removeFirst();
    next[1].nameEn = QStringLiteral("Osaka Bay London");
    next[3].nameEn = QStringLiteral("Kowloon");
    next[3] = next[3].copyWith(30);
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    catalogue.setNodes(next);
    QCOMPARE(idsOf(filter), (QStringList{u"3"_s, u"5"_s}));
    // Hong Kong is now filter row 1 and shows its new 30 ms.
    QCOMPARE(filter.index(1).data(NodeCatalogueModel::PingLabelRole).toString(),
             QStringLiteral("30ms"));
    QVERIFY(!changed.isEmpty());

    // Renaming back to Hong Kong keeps the match; Victoria has no "on", so that node leaves.
    next[3].nameEn = QStringLiteral("Hong Kong");
    catalogue.setNodes(next);
    QCOMPARE(idsOf(filter), (QStringList{u"3"_s, u"5"_s}));
    next[3].nameEn = QStringLiteral("Victoria");
    catalogue.setNodes(next);
    QCOMPARE(idsOf(filter), (QStringList{u"3"_s}));
}

void TestNodeList::signalBars_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("lit");
    // Never measured, or the probe failed: unknown, not the best.
    QTest::newRow("unknown") << qint64(0) << 0;
    QTest::newRow("below zero") << qint64(-1) << 0;
    // From 1 to 39 ms three bars light, from 40 to 89 two, and from 90 up one.
    QTest::newRow("1") << qint64(1) << 3;
    QTest::newRow("39") << qint64(39) << 3;
    QTest::newRow("40") << qint64(40) << 2;
    QTest::newRow("89") << qint64(89) << 2;
    QTest::newRow("90") << qint64(90) << 1;
    QTest::newRow("slow") << qint64(2000) << 1;
}

void TestNodeList::signalBars()
{
    QFETCH(qint64, ms);
    QFETCH(int, lit);
    QCOMPARE(SignalBars::lit(ms), lit);
}

void TestNodeList::flags_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("source");
    // The code is lower-cased into the path, and the size picks a bundled folder: 20 stays 20,
    // while 24 takes 38. Anything that is not a known two-letter code gives an empty source.
    QTest::newRow("lower case") << u"gb"_s << 38 << u"qrc:/flags/38/gb.png"_s;
    QTest::newRow("upper case") << u"JP"_s << 38 << u"qrc:/flags/38/jp.png"_s;
    QTest::newRow("small badge") << u"US"_s << 20 << u"qrc:/flags/20/us.png"_s;
    QTest::newRow("between sizes") << u"US"_s << 24 << u"qrc:/flags/38/us.png"_s;
    QTest::newRow("unknown code") << u"XX"_s << 38 << u""_s;
    QTest::newRow("unknown region") << u"??"_s << 38 << u""_s;
    QTest::newRow("placeholder") << u"··"_s << 38 << u""_s;
    QTest::newRow("not two letters") << u"gb-eng"_s << 38 << u""_s;
}

void TestNodeList::flags()
{
    QFETCH(QString, region);
    QFETCH(int, size);
    QFETCH(QString, source);
    QCOMPARE(CountryCode::flagSource(region, size), source);
    // mid(3) drops "qrc" and leaves a ":/" resource path that QFile can open, which shows the flag
    // image is really bundled.
    if (!source.isEmpty())
        QVERIFY(QFile::exists(source.mid(3)));
}

QTEST_GUILESS_MAIN(TestNodeList)
#include "tst_node_list.moc"
