/*
 * Drives the navigation controller, which maps the current view, window width and language onto
 * the sidebar, the mobile tabs, the title and a stack of pushed sub-screens. Before each test,
 * init builds fresh locale, text, view and form-factor holders and wires them into a new
 * controller; cleanup destroys them in reverse order. A test then calls start to set the width and
 * view before acting. The controller is given a manual clock, so the tests move time forward
 * themselves while the real event loop only gives its timer the chance to run.
 */
#include "manual_clock.h"
#include "state/app_text_holder.h"
#include "state/form_factor.h"
#include "state/locale_controller.h"
#include "state/nav_view.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/nav_entry_model.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// What a list of entries shows: the labels, and the selected one marked "*".
QString shown(const NavEntryModel *model)
{
    QStringList labels;
    for (const NavEntry &entry : model->entries())
        labels.append(entry.selected ? QStringLiteral("*") + entry.label : entry.label);
    // Joining with commas lets a whole list be checked by one QCOMPARE, and a failure prints the
    // full list.
    return labels.join(QLatin1Char(','));
}

} // namespace

class TestNavController : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before and cleanup after every test function and every data row, so no
    // state carries over between rows.
    void init();
    void cleanup();

    void desktopShowsEveryDestination();
    void devicesLeadBackToTheAccount();
    void labelsFollowTheLanguage();
    void goingToATab_data();
    void goingToATab();
    void swipes_data();
    void swipes();
    void directionRestsAfterTheDelay();
    void newerMoveRestartsTheDelay();
    void mobileOpensOtherViewsAsSubScreens();
    void formFactorChangeKeepsWhatIsShown_data();
    void formFactorChangeKeepsWhatIsShown();

private:
    void start(NavView view, FormFactor formFactor);

    // The clock handed to the controller; the direction-reset tests show it only moves when
    // advance is called, whatever the wall time.
    ManualClock _clock;
    // Held by unique_ptr so each test gets new objects and cleanup decides the order of
    // destruction.
    std::unique_ptr<LocaleController> _locale;
    std::unique_ptr<AppTextHolder> _text;
    std::unique_ptr<NavViewHolder> _view;
    std::unique_ptr<FormFactorHolder> _formFactor;
    std::unique_ptr<NavController> _nav;
};

void TestNavController::init()
{
    _locale = std::make_unique<LocaleController>();
    _text = std::make_unique<AppTextHolder>(_locale.get());
    _view = std::make_unique<NavViewHolder>();
    _formFactor = std::make_unique<FormFactorHolder>();
    // A 20 ms reset delay keeps the timing tests short; those tests advance the clock to just
    // before and exactly onto this value.
    Timing timing;
    timing.tabDirectionReset = 20ms;
    _nav = std::make_unique<NavController>(_view.get(), _formFactor.get(), _text.get(), timing,
                                           &_clock);
}

void TestNavController::cleanup()
{
    // Torn down in reverse of construction: the controller goes first, while the holders it was
    // given still exist, and the text holder goes before the locale controller it was built from.
    _nav.reset();
    _formFactor.reset();
    _view.reset();
    _text.reset();
    _locale.reset();
}

void TestNavController::start(NavView view, FormFactor formFactor)
{
    // Widths of 920 and 390 select the two layouts. The width is set first because a width change
    // can rearrange the view, as the form-factor test shows, so the view set afterwards stays as
    // the row asked.
    _formFactor->setWindowWidth(formFactor == FormFactor::desktop ? 920 : 390);
    _view->set(view);
}

void TestNavController::desktopShowsEveryDestination()
{
    // No start call here, so the holders' defaults apply: the connect view with Chinese labels.
    // The sidebar has five destinations, and the selected one is starred.
    QCOMPARE(_nav->page(), QStringLiteral("connect"));
    QCOMPARE(shown(_nav->sidebar()), QStringLiteral("*连接,节点,统计,设置,联系我们"));
    QCOMPARE(_nav->title(), QStringLiteral("连接"));

    QSignalSpy views(_nav.get(), &NavController::viewChanged);
    _nav->open(QStringLiteral("contact"));
    QCOMPARE(_view->state(), NavView::contact);
    QCOMPARE(shown(_nav->sidebar()), QStringLiteral("连接,节点,统计,设置,*联系我们"));
    QCOMPARE(_nav->title(), QStringLiteral("联系我们"));
    QVERIFY(!_nav->accountSelected());
    QCOMPARE(views.size(), 1);

    // The account is not a sidebar row. Opening it removes the star from every row and reports it
    // through accountSelected instead.
    _nav->open(QStringLiteral("account"));
    QCOMPARE(shown(_nav->sidebar()), QStringLiteral("连接,节点,统计,设置,联系我们"));
    QVERIFY(_nav->accountSelected());
    QCOMPARE(_nav->accountLabel(), QStringLiteral("我的"));
    QCOMPARE(_nav->title(), QStringLiteral("我的"));

    // An unknown name changes nothing: the view stays, nothing is pushed, and the spy stays at
    // two, one for each real change.
    _nav->open(QStringLiteral("nowhere"));
    QCOMPARE(_view->state(), NavView::account);
    QCOMPARE(_nav->pushed(), QStringList());
    QCOMPARE(views.size(), 2);
}

void TestNavController::devicesLeadBackToTheAccount()
{
    // With nothing to return to, back leaves the connect view as it is.
    QVERIFY(!_nav->hasBack());
    _nav->back();
    QCOMPARE(_view->state(), NavView::connect);

    // Devices opened from the account gets a back step; using it returns to the account and uses
    // the step up.
    _nav->open(QStringLiteral("devices"));
    QCOMPARE(_nav->title(), QStringLiteral("我的设备"));
    QVERIFY(_nav->hasBack());
    // The sidebar keeps the place: the account entry stays marked.
    QVERIFY(_nav->accountSelected());
    QCOMPARE(shown(_nav->sidebar()), QStringLiteral("连接,节点,统计,设置,联系我们"));
    _nav->back();
    QCOMPARE(_view->state(), NavView::account);
    QVERIFY(!_nav->hasBack());
}

void TestNavController::labelsFollowTheLanguage()
{
    // The view change and the language change each alter the title, hence two titleChanged
    // signals.
    QSignalSpy titles(_nav.get(), &NavController::titleChanged);
    QSignalSpy sidebarRows(_nav->sidebar(), &QAbstractItemModel::dataChanged);
    _view->set(NavView::devices);
    _locale->set(AppLang::en);

    QCOMPARE(_nav->title(), QStringLiteral("My devices"));
    QCOMPARE(_nav->accountLabel(), QStringLiteral("Account"));
    QCOMPARE(shown(_nav->sidebar()), QStringLiteral("Connect,Servers,Stats,Settings,Contact us"));
    const AppText &en = AppText::of(AppLang::en);
    // Tab labels are taken from the English text table, so the check does not depend on their
    // wording; the devices view marks the fourth tab.
    QCOMPARE(shown(_nav->tabs()), QStringList({en.tabConnect(), en.tabServers(), en.tabStats(),
                                               QStringLiteral("*") + en.tabMe()})
                                      .join(QLatin1Char(',')));
    QCOMPARE(titles.size(), 2);
    QVERIFY(!sidebarRows.isEmpty());
    // Read through a model index as a view would: label, routing name and icon name are separate
    // roles.
    const QModelIndex first = _nav->sidebar()->index(0);
    QCOMPARE(first.data(NavEntryModel::LabelRole), QVariant(QStringLiteral("Connect")));
    QCOMPARE(first.data(NavEntryModel::NameRole), QVariant(QStringLiteral("connect")));
    QCOMPARE(first.data(NavEntryModel::IconRole), QVariant(QStringLiteral("power")));
}

void TestNavController::goingToATab_data()
{
    QTest::addColumn<NavView>("from");
    QTest::addColumn<int>("tab");
    QTest::addColumn<NavView>("to");
    QTest::addColumn<int>("direction");
    // Direction is 1 towards a later tab, -1 towards an earlier one and 0 when nothing moves.
    // Settings shows under the account tab (index 3), so asking for 3 from settings stays put, and
    // index 4 is out of range and ignored.
    QTest::newRow("forward two") << NavView::connect << 2 << NavView::stats << 1;
    QTest::newRow("back two") << NavView::stats << 0 << NavView::connect << -1;
    QTest::newRow("the tab shown: nothing") << NavView::servers << 1 << NavView::servers << 0;
    QTest::newRow("settings shows the account tab: nothing")
        << NavView::settings << 3 << NavView::settings << 0;
    QTest::newRow("from settings back to connect")
        << NavView::settings << 0 << NavView::connect << -1;
    QTest::newRow("no such tab") << NavView::stats << 4 << NavView::stats << 0;
}

void TestNavController::goingToATab()
{
    QFETCH(NavView, from);
    QFETCH(int, tab);
    QFETCH(NavView, to);
    QFETCH(int, direction);
    start(from, FormFactor::mobile);
    _nav->goToTab(tab);
    QCOMPARE(_view->state(), to);
    QCOMPARE(_nav->direction(), direction);
    QCOMPARE(_nav->currentTab(), mobileTabOf(to));
    // Settings has no tab page of its own and shows as account; every other view is named as its
    // tab page.
    QCOMPARE(_nav->tabPage(), to == NavView::settings ? QStringLiteral("account") : nameOf(to));
}

void TestNavController::swipes_data()
{
    QTest::addColumn<NavView>("from");
    QTest::addColumn<qreal>("movement");
    QTest::addColumn<qreal>("velocity");
    QTest::addColumn<NavView>("to");
    // Movement is in pixels, negative to the left, and a left swipe goes forward. 60 px is enough
    // even at zero velocity. 40 px needs the 500 px/s, and 30 px at 100 px/s moves nothing. A
    // swipe past either end of the tabs does nothing, with settings counting as the last tab.
    QTest::newRow("left: one tab forward") << NavView::connect << -60.0 << 0.0 << NavView::servers;
    QTest::newRow("right on the first tab: nothing")
        << NavView::connect << 60.0 << 0.0 << NavView::connect;
    QTest::newRow("left from settings, on the last tab: nothing")
        << NavView::settings << -80.0 << 0.0 << NavView::settings;
    QTest::newRow("40 px at 500 px/s to the right: one tab back")
        << NavView::servers << 40.0 << 500.0 << NavView::connect;
    QTest::newRow("right from settings: stats")
        << NavView::settings << 60.0 << 0.0 << NavView::stats;
    QTest::newRow("too short and slow: nothing")
        << NavView::servers << -30.0 << -100.0 << NavView::servers;
}

void TestNavController::swipes()
{
    QFETCH(NavView, from);
    QFETCH(qreal, movement);
    QFETCH(qreal, velocity);
    QFETCH(NavView, to);
    start(from, FormFactor::mobile);
    _nav->swipe(movement, velocity);
    QCOMPARE(_view->state(), to);
}

void TestNavController::directionRestsAfterTheDelay()
{
    start(NavView::connect, FormFactor::mobile);
    _nav->goToTab(1);
    QCOMPARE(_nav->direction(), 1);

    // The timer fires several times while the clock stands still.
    QTest::qWait(100);
    QCOMPARE(_nav->direction(), 1);
    // 19 ms is just short of the 20 ms delay, so the direction must still be 1; the final 1 ms
    // reaches it, and QTRY waits for the timer to notice.
    _clock.advance(19ms);
    QTest::qWait(60);
    QCOMPARE(_nav->direction(), 1);
    _clock.advance(1ms);
    QTRY_COMPARE(_nav->direction(), 0);
}

void TestNavController::newerMoveRestartsTheDelay()
{
    start(NavView::connect, FormFactor::mobile);
    _nav->goToTab(2);
    // The second move at 15 ms restarts the delay: 30 ms pass in all, but only 15 since that move,
    // so -1 holds until 5 more ms make 20.
    _clock.advance(15ms);
    _nav->goToTab(1);
    QCOMPARE(_nav->direction(), -1);
    _clock.advance(15ms);
    QTest::qWait(100);
    QCOMPARE(_nav->direction(), -1);
    _clock.advance(5ms);
    QTRY_COMPARE(_nav->direction(), 0);
}

void TestNavController::mobileOpensOtherViewsAsSubScreens()
{
    start(NavView::account, FormFactor::mobile);
    QSignalSpy pushes(_nav.get(), &NavController::pushedChanged);
    // On mobile, views that are not tabs are pushed over the current view instead of replacing it,
    // so the view stays account.
    _nav->open(QStringLiteral("devices"));
    _nav->open(QStringLiteral("settings"));
    QCOMPARE(_nav->pushed(), QStringList({QStringLiteral("devices"), QStringLiteral("settings")}));
    QCOMPARE(_view->state(), NavView::account);
    _nav->pop();
    QCOMPARE(_nav->pushed(), QStringList{QStringLiteral("devices")});

    // A tab's view goes to its tab, with the direction of travel.
    _nav->open(QStringLiteral("servers"));
    QCOMPARE(_view->state(), NavView::servers);
    // Servers is tab 1, left of the account tab, so the move reads as -1.
    QCOMPARE(_nav->direction(), -1);

    _nav->clearPushed();
    // After clearPushed, a pop on the empty stack keeps it empty; the spy has counted four changes
    // across these calls.
    _nav->pop();
    QCOMPARE(_nav->pushed(), QStringList());
    QCOMPARE(pushes.size(), 4);

    // 680 px is not a mobile width, so devices replaces the view instead of being pushed.
    _formFactor->setWindowWidth(680);
    _nav->open(QStringLiteral("devices"));
    QCOMPARE(_nav->pushed(), QStringList());
    QCOMPARE(_view->state(), NavView::devices);
}

void TestNavController::formFactorChangeKeepsWhatIsShown_data()
{
    QTest::addColumn<FormFactor>("from");
    QTest::addColumn<NavView>("view");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<NavView>("expectedView");
    QTest::addColumn<QStringList>("expectedPushed");

    const QString devices = QStringLiteral("devices");
    const QString settings = QStringLiteral("settings");
    // Going to mobile, a view that is not a tab becomes a pushed screen over account. Going to
    // desktop, the top of the stack becomes the view and the stack empties. Tab views are kept
    // either way.
    QTest::newRow("devices to mobile") << FormFactor::desktop << NavView::devices << QStringList()
                                       << NavView::account << QStringList{devices};
    QTest::newRow("contact to mobile")
        << FormFactor::desktop << NavView::contact << QStringList() << NavView::account
        << QStringList{QStringLiteral("contact")};
    QTest::newRow("a tab to mobile") << FormFactor::desktop << NavView::servers << QStringList()
                                     << NavView::servers << QStringList();
    QTest::newRow("sub-screens to desktop")
        << FormFactor::mobile << NavView::account << QStringList{devices, settings}
        << NavView::settings << QStringList();
    QTest::newRow("a tab to desktop")
        << FormFactor::mobile << NavView::stats << QStringList() << NavView::stats << QStringList();
}

void TestNavController::formFactorChangeKeepsWhatIsShown()
{
    QFETCH(FormFactor, from);
    QFETCH(NavView, view);
    QFETCH(QStringList, opened);
    QFETCH(NavView, expectedView);
    QFETCH(QStringList, expectedPushed);

    start(view, from);
    for (const QString &name : opened)
        _nav->open(name);
    // Flips the width to the other layout; this is the change under test.
    _formFactor->setWindowWidth(from == FormFactor::desktop ? 390 : 920);
    QCOMPARE(_view->state(), expectedView);
    QCOMPARE(_nav->pushed(), expectedPushed);
}

QTEST_GUILESS_MAIN(TestNavController)
#include "tst_nav_controller.moc"
