/*
 * Exercises the node picker view against a ConnectionFixture that supplies providers, a fake
 * backend, a fake clock and a fake engine. Each test builds a fresh fixture and view, drives the
 * view as the page would, and checks signal counts through QSignalSpy alongside the selected node
 * code, the engine phase and the recorded engine starts. While the tunnel is off, a choice commits
 * at once. While it is on, a choice only opens a confirmation whose title follows the current
 * locale, and only a true answer commits it and restarts the tunnel. Further cases cover down or
 * out-of-range rows, how the search query lives across nested opens, the note shown for an empty
 * list, and retrying after a failed load.
 */
#include "../state/connection_fixture.h"
#include "state/locale_controller.h"
#include "state/selected_node_controller.h"
#include "ui/nodes/node_catalogue_model.h"
#include "ui/nodes/node_filter_model.h"
#include "ui/nodes/nodes_view.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Scans the view's model, which is the filtered one, for the first row whose RegionRole text
// equals region, so a region hidden by the current query is not found. Returns -1 when nothing
// matches, and callers pass that straight to chooseNode.
int rowOf(NodesView &view, const QString &region)
{
    for (int row = 0; row < view.model()->rowCount(); ++row) {
        if (view.model()->index(row).data(NodeCatalogueModel::RegionRole).toString() == region)
            return row;
    }
    return -1;
}

} // namespace

class TestNodesView : public QObject {
    Q_OBJECT

private slots:
    void disconnectedChoosingPicksAtOnce();
    void connectedChoosingAsksFirst();
    void openQuestionFollowsTheLanguage_data();
    void openQuestionFollowsTheLanguage();
    void confirmedSwitchReconnectsToTheNewChoice();
    void downNodeCannotBeChosen();
    void openingRefreshesAndLeavingDropsTheQuery();
    void emptyListSaysWhy();
    void failedLoadOffersRetryUntilItWorks();
};

// With the tunnel off, picking a node commits at once. picked fires, no question opens, the
// selection becomes the region with smart select off, and only that row reports SelectedRole true.
void TestNodesView::disconnectedChoosingPicksAtOnce()
{
    ConnectionFixture fixture;
    NodesView view(fixture.providers.get());
    QSignalSpy picked(&view, &NodesView::picked);
    view.chooseNode(rowOf(view, QStringLiteral("US")));
    QCOMPARE(picked.size(), 1);
    QVERIFY(!view.confirming());
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("US"));
    QVERIFY(!view.smartSelect());
    QCOMPARE(view.model()
                 ->index(rowOf(view, QStringLiteral("US")))
                 .data(NodeCatalogueModel::SelectedRole),
             QVariant(true));
    // Choosing alone never starts a tunnel that was off.
    QCOMPARE(fixture.phase(), VpnPhase::off);

    // Smart select also commits at once and stores the AUTO code as the selection.
    view.chooseSmart();
    QCOMPARE(picked.size(), 2);
    QVERIFY(view.smartSelect());
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("AUTO"));
}

// Connected on US, each choice only opens a question. Declining closes it and leaves the
// selection, the single start and the on phase as they were.
void TestNodesView::connectedChoosingAsksFirst()
{
    ConnectionFixture fixture;
    fixture.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
    QVERIFY(fixture.connectAndGoOn());
    NodesView view(fixture.providers.get());
    QSignalSpy picked(&view, &NodesView::picked);

    view.chooseNode(rowOf(view, QStringLiteral("JP")));
    QVERIFY(view.confirming());
    QCOMPARE(view.confirmTitle(), QStringLiteral("切换到「JP」?"));
    view.answerSwitch(false);
    QVERIFY(!view.confirming());

    // The locale is switched before the second question, so its title comes out in English.
    fixture.providers->localeProvider()->set(AppLang::en);
    view.chooseSmart();
    QCOMPARE(view.confirmTitle(), QStringLiteral("Switch to Smart select?"));
    view.answerSwitch(false);

    QCOMPARE(picked.size(), 0);
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("US"));
    // The only start is the one from connectAndGoOn, so declining caused no reconnect.
    QCOMPARE(fixture.starts().size(), 1);
    QCOMPARE(fixture.phase(), VpnPhase::on);
}

// Each row gives a region, or an empty string that stands for smart select, with the expected
// title in each language.
void TestNodesView::openQuestionFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("node") << u"JP"_s << u"切换到「JP」?"_s << u"Switch to JP?"_s;
    QTest::newRow("smart select") << QString() << u"切换到「智能选择」?"_s
                                  << u"Switch to Smart select?"_s;
}

// A question left open over a switch of language reads in the new one.
void TestNodesView::openQuestionFollowsTheLanguage()
{
    QFETCH(QString, region);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    ConnectionFixture fixture;
    fixture.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
    QVERIFY(fixture.connectAndGoOn());
    NodesView view(fixture.providers.get());
    // An empty region means the smart choice rather than a row.
    if (region.isEmpty())
        view.chooseSmart();
    else
        view.chooseNode(rowOf(view, region));
    QCOMPARE(view.confirmTitle(), zh);
    // The spy starts only after the question is up, so it counts just the retitles caused by
    // locale switches.
    QSignalSpy retitled(&view, &NodesView::confirmTitleChanged);

    fixture.providers->localeProvider()->set(AppLang::en);
    QCOMPARE(view.confirmTitle(), en);
    // Each locale switch while the question is open emits exactly one title change.
    QCOMPARE(retitled.size(), 1);
    fixture.providers->localeProvider()->set(AppLang::zh);
    QCOMPARE(view.confirmTitle(), zh);
    QCOMPARE(retitled.size(), 2);
    QVERIFY(view.confirming());

    // Answered, the question is gone and a switch of language tells nothing.
    view.answerSwitch(false);
    // Cleared so that only signals after the answer count. With no question open, a locale switch
    // must emit nothing.
    retitled.clear();
    fixture.providers->localeProvider()->set(AppLang::en);
    QCOMPARE(retitled.size(), 0);
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("US"));
}

// Accepting the question commits SG and reconnects with SG's config.
void TestNodesView::confirmedSwitchReconnectsToTheNewChoice()
{
    ConnectionFixture fixture;
    fixture.providers->selectedNodeCodeProvider()->select(QStringLiteral("US"));
    QVERIFY(fixture.connectAndGoOn());
    NodesView view(fixture.providers.get());
    QSignalSpy picked(&view, &NodesView::picked);

    view.chooseNode(rowOf(view, QStringLiteral("SG")));
    view.answerSwitch(true);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("SG"));
    // QTRY is used because the restart is asynchronous. The first start came from connectAndGoOn,
    // so two starts means one reconnect.
    QTRY_COMPARE(fixture.starts().size(), 2);
    QCOMPARE(fixture.starts().last(), configOf(QStringLiteral("SG")));
    // A second answer has nothing left to confirm.
    view.answerSwitch(true);
    QCOMPARE(picked.size(), 1);
}

// The second list given to serveCatalogue marks US as down. The down row must be refused, and so
// must row 99, which is out of range.
void TestNodesView::downNodeCannotBeChosen()
{
    ConnectionFixture fixture;
    fixture.serveCatalogue({QStringLiteral("JP"), QStringLiteral("US")}, {QStringLiteral("US")});
    // Every refresh in these tests that must reach the backend is preceded by advancing the fake
    // clock.
    fixture.clock.advance(std::chrono::minutes(1));
    NodesView view(fixture.providers.get());
    view.refresh();
    // Two rows, because the served catalogue replaces the fixture's three default regions.
    QTRY_COMPARE(view.model()->rowCount(), 2);
    QTRY_VERIFY(view.model()
                    ->index(rowOf(view, QStringLiteral("US")))
                    .data(NodeCatalogueModel::DownRole)
                    .toBool());
    QSignalSpy picked(&view, &NodesView::picked);
    view.chooseNode(rowOf(view, QStringLiteral("US")));
    view.chooseNode(99);
    QCOMPARE(picked.size(), 0);
    QVERIFY(!view.confirming());
    // The selection stays at the fixture's default AUTO code.
    QCOMPARE(fixture.providers->selectedNodeCodeProvider()->state(), QStringLiteral("AUTO"));
}

// open refreshes at once and raises refreshing until the fetch ends. close drops the query only
// when every open has been matched by a close.
void TestNodesView::openingRefreshesAndLeavingDropsTheQuery()
{
    ConnectionFixture fixture;
    fixture.clock.advance(std::chrono::minutes(1));
    // The baseline is taken after the fixture's own startup fetch, so exactly one more hit is
    // expected.
    const int fetches = fixture.backend.hits("GET", QStringLiteral("/v1/nodes"));
    NodesView view(fixture.providers.get());
    QSignalSpy refreshing(&view, &NodesView::refreshingChanged);
    view.open();
    QVERIFY(view.refreshing());
    QTRY_VERIFY(!view.refreshing());
    QCOMPARE(fixture.backend.hits("GET", QStringLiteral("/v1/nodes")), fetches + 1);

    view.setQuery(QStringLiteral("jp"));
    // Of the three default regions (JP, US, SG), only JP survives the query "jp".
    QCOMPARE(view.model()->rowCount(), 1);
    // A second page open at the same time keeps the query until both have gone.
    view.open();
    view.close();
    QCOMPARE(view.query(), QStringLiteral("jp"));
    view.close();
    // The last close clears the query, and all three rows come back.
    QCOMPARE(view.query(), QString());
    QCOMPARE(view.model()->rowCount(), 3);
}

// emptyNote stays empty while rows show. It names the query when a filter empties the list, and it
// is non-empty but not failed when the catalogue itself is empty.
void TestNodesView::emptyListSaysWhy()
{
    ConnectionFixture fixture;
    fixture.providers->localeProvider()->set(AppLang::en);
    NodesView view(fixture.providers.get());
    QSignalSpy noted(&view, &NodesView::emptyNoteChanged);
    QCOMPARE(view.emptyNote(), QString());

    view.setQuery(QStringLiteral("atlantis"));
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(view.emptyNote().contains(QStringLiteral("atlantis")));
    QVERIFY(!view.failed());
    view.setQuery(QStringLiteral("jp"));
    QCOMPARE(view.emptyNote(), QString());
    // Two changes: into the note that names the query, and back out of it.
    QCOMPARE(noted.size(), 2);

    // A fixture built with no regions serves an empty catalogue. The load is asynchronous, hence
    // QTRY.
    ConnectionFixture empty{QStringList{}};
    NodesView nothing(empty.providers.get());
    QTRY_VERIFY(!nothing.emptyNote().isEmpty());
    QVERIFY(!nothing.failed());
}

// Goes from an empty catalogue, to a failing fetch, to a successful one, checking failed and
// emptyNote at each stage.
void TestNodesView::failedLoadOffersRetryUntilItWorks()
{
    ConnectionFixture fixture{QStringList{}};
    NodesView view(fixture.providers.get());
    QTRY_VERIFY(!view.emptyNote().isEmpty());
    const QString nothingOffered = view.emptyNote();

    // A 500 answer to the nodes fetch makes the next refresh fail.
    fixture.backend.answer("GET", QStringLiteral("/v1/nodes"), FakeAnswer::json(500, {}));
    fixture.clock.advance(std::chrono::minutes(1));
    view.refresh();
    QTRY_VERIFY(view.failed());
    QVERIFY(!view.emptyNote().isEmpty());
    // The failure note must differ from the note for an empty catalogue.
    QVERIFY(view.emptyNote() != nothingOffered);

    fixture.serveCatalogue({QStringLiteral("JP")});
    fixture.clock.advance(std::chrono::minutes(1));
    view.refresh();
    QTRY_COMPARE(view.model()->rowCount(), 1);
    QVERIFY(!view.failed());
    // Once rows load, the failure flag and the note are both cleared.
    QCOMPARE(view.emptyNote(), QString());
}

QTEST_GUILESS_MAIN(TestNodesView)
#include "tst_nodes_view.moc"
