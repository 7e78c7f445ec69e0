/*
 * Drives the real QML shells end to end. Before each test, a fresh fixture client with one node,
 * JP, gets a VelquinApp built over its providers, shown 920 wide. The tests then click, type,
 * swipe and call into the providers, and check both provider state and the drawn items. Items are
 * found by object name through item(), or by accessible name through findNamed(). Most checks wait
 * with QTRY because shells, dialogs and toasts change only after the event loop runs.
 */
#include "connection_fixture.h"
#include "quick_items.h"
#include "state/form_factor.h"
#include "state/locale_controller.h"
#include "state/nav_view.h"
#include "state/theme_mode_holder.h"
#include "ui/controls/toast_center.h"
#include "ui/shell/menu_placement.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/root_flow.h"
#include "ui/shell/window_layout.h"
#include "ui/view_providers.h"
#include "velquin_app.h"

#include <QAccessible>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// An item with no accessibility interface gives an empty name.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    return face ? face->text(QAccessible::Name) : QString();
}

// Searches depth first, in child order, for an item by accessible name and returns the first match
// or null. An invisible item is skipped together with its whole subtree, so hidden items never
// match.
QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (!child->isVisible())
            continue;
        if (accessibleName(child) == name)
            return child;
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

// Every text item in the tree whose text contains the given part.
void collectTexts(QQuickItem *root, const QString &part, QList<QQuickItem *> &found)
{
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        // Unlike findNamed, this visits invisible items too. It matches any item whose class
        // inherits QQuickText when its text contains the part.
        if (child->inherits("QQuickText") && child->property("text").toString().contains(part))
            found.append(child);
        collectTexts(child, part, found);
    }
}

// The fixture's scaled timings, with the toast shortened to 80 ms so the wait for a toast to leave
// stays short.
Timing viewTiming()
{
    Timing timing = ConnectionFixture::scaledTiming();
    timing.toast = 80ms;
    return timing;
}

} // namespace

// The shells and the root flow as drawn by the real QML over a signed-in
// client, found by object name and driven by mouse and keyboard.
class TestShellViews : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void homeDutiesStartAfterTheFirstFrame();
    void formFactorPicksTheShell_data();
    void formFactorPicksTheShell();
    void sidebarEntriesNavigateByMouseAndKeyboard();
    void devicesViewHasTheBackArrow();
    void themeSwitchFlipsTheAppearance();
    void indicatorShowsTheConnection();
    void tabsAndSubScreensOnMobile();
    void mobilePageKeepsClearOfTheScreensTopBar();
    void forcedLogoutDialogClosesOnlyByItsButton();
    void menuCardRunsTheChosenItemAfterClosing();
    void toastsComeAndGo();
    void textsFromTheBackendShowAsWritten();

private:
    // Looks an item up by object name under the window's content.
    QQuickItem *item(const QString &name) { return findItem(_window->contentItem(), name, true); }
    void click(QQuickItem *target);
    void showAt(int width);

    // The fixture owns the fake backend and the providers that _app is built over.
    std::unique_ptr<ConnectionFixture> _client;
    std::unique_ptr<VelquinApp> _app;
    // _window and _views belong to the app and are valid only until _app is reset.
    QQuickWindow *_window = nullptr;
    ViewProviders *_views = nullptr;
};

void TestShellViews::init()
{
    // The single node JP is the region the indicator shows once connected.
    _client = std::make_unique<ConnectionFixture>(QStringList{QStringLiteral("JP")}, viewTiming());
    _app = std::make_unique<VelquinApp>(_client->providers.get());
    _window = _app->window();
    QVERIFY(_window);
    // The window's "app" property gives the ViewProviders used for the root flow, navigation,
    // layout and toasts.
    _views = _window->property("app").value<ViewProviders *>();
    QVERIFY(_views);
    // 920 is at least 680, so each test starts on the desktop shell.
    showAt(920);
}

void TestShellViews::cleanup()
{
    // The app goes first, since it was built over the client's providers.
    _app.reset();
    _client.reset();
}

void TestShellViews::showAt(int width)
{
    // The height is always 640, which the tab bar and toast checks rely on.
    _window->resize(width, 640);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window));
    // Activated so that key clicks reach this window.
    _window->requestActivate();
    // The shell is made once the fonts are in, after the first frame.
    QTRY_VERIFY(item(QStringLiteral("home")) &&
                item(QStringLiteral("home"))->property("item").value<QObject *>());
}

void TestShellViews::click(QQuickItem *target)
{
    QVERIFY(target);
    // Scene coordinates of the content item are the window coordinates the click takes; toPoint
    // rounds the centre.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
}

void TestShellViews::homeDutiesStartAfterTheFirstFrame()
{
    // The validity check and auto-connect are armed once the home shell is drawn.
    QTRY_VERIFY(_views->rootFlow()->homeStarted());
}

void TestShellViews::formFactorPicksTheShell_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("desktop");
    // One width on each side of the 680 breakpoint.
    QTest::newRow("679") << 679 << false;
    QTest::newRow("680") << 680 << true;
}

void TestShellViews::formFactorPicksTheShell()
{
    QFETCH(int, width);
    QFETCH(bool, desktop);
    showAt(width);
    // The shell is swapped only after the resize is processed, and exactly one of the two shells
    // is present.
    QTRY_COMPARE(bool(item(QStringLiteral("desktopShell"))), desktop);
    QCOMPARE(bool(item(QStringLiteral("mobileShell"))), !desktop);
    QCOMPARE(_client->providers->formFactorProvider()->state(),
             desktop ? FormFactor::desktop : FormFactor::mobile);
}

void TestShellViews::sidebarEntriesNavigateByMouseAndKeyboard()
{
    NavViewHolder *view = _client->providers->navViewProvider();
    click(item(QStringLiteral("nav-stats")));
    QCOMPARE(view->state(), NavView::stats);
    click(item(QStringLiteral("nav-account")));
    QCOMPARE(view->state(), NavView::account);
    // The title is in the default Chinese and matches the account view's label.
    QCOMPARE(item(QStringLiteral("topBarTitle"))->property("text").toString(),
             QStringLiteral("我的"));

    // Tab reaches the entries in reading order; Space and Enter press them.
    item(QStringLiteral("nav-connect"))->forceActiveFocus(Qt::TabFocusReason);
    // From nav-connect, Tab reaches nav-servers and Space presses it; the next Tab reaches
    // nav-stats and Return presses it.
    QTest::keyClick(_window, Qt::Key_Tab);
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(view->state(), NavView::servers);
    QTest::keyClick(_window, Qt::Key_Tab);
    QTest::keyClick(_window, Qt::Key_Return);
    QCOMPARE(view->state(), NavView::stats);

    // A screen reader's press does what a click does.
    QQuickItem *contact = item(QStringLiteral("nav-contact"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(contact);
    QVERIFY(face && face->actionInterface());
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("联系我们"));
    // The press goes through the accessibility action interface, not through a mouse event.
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(view->state(), NavView::contact);
}

void TestShellViews::devicesViewHasTheBackArrow()
{
    // The back arrow appears only for the devices view.
    QVERIFY(!item(QStringLiteral("backButton")));
    _client->providers->navViewProvider()->set(NavView::devices);
    QTRY_VERIFY(item(QStringLiteral("backButton")));
    QCOMPARE(item(QStringLiteral("topBarTitle"))->property("text").toString(),
             QStringLiteral("我的设备"));
    // The title follows the locale at once, with no wait, and the back button's name changes with
    // it.
    _client->providers->localeProvider()->set(AppLang::en);
    QCOMPARE(item(QStringLiteral("topBarTitle"))->property("text").toString(),
             QStringLiteral("My devices"));
    QCOMPARE(accessibleName(item(QStringLiteral("backButton"))), QStringLiteral("Back"));

    // Back from devices returns to account, and the arrow is gone once the bar is drawn again.
    click(item(QStringLiteral("backButton")));
    QCOMPARE(_client->providers->navViewProvider()->state(), NavView::account);
    QTRY_VERIFY(!item(QStringLiteral("backButton")));
}

void TestShellViews::themeSwitchFlipsTheAppearance()
{
    ThemeModeHolder *mode = _client->providers->themeModeProvider();
    // The mode stays system while it follows the dark system.
    mode->setSystemDark(true);
    QCOMPARE(mode->state(), ThemeMode::system);
    // Following a dark system the switch offers light, and its first tap gives it.
    QCOMPARE(accessibleName(item(QStringLiteral("themeSwitch"))), QStringLiteral("切换到浅色外观"));
    // The first tap leaves system for an explicit light; the second gives dark. The switch's name
    // always offers the other appearance.
    click(item(QStringLiteral("themeSwitch")));
    QCOMPARE(mode->state(), ThemeMode::light);
    QVERIFY(!mode->isDark());
    QCOMPARE(accessibleName(item(QStringLiteral("themeSwitch"))), QStringLiteral("切换到深色外观"));
    click(item(QStringLiteral("themeSwitch")));
    QCOMPARE(mode->state(), ThemeMode::dark);
    QCOMPARE(accessibleName(item(QStringLiteral("themeSwitch"))), QStringLiteral("切换到浅色外观"));
}

void TestShellViews::indicatorShowsTheConnection()
{
    QQuickItem *indicator = item(QStringLiteral("connectionIndicator"));
    QVERIFY(indicator);
    // Off shows the hollow mark, with the accessible name for not connected.
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("○"));
    QCOMPARE(accessibleName(indicator), QStringLiteral("未连接"));
    // Once connected, the text and the name change at once to name the region JP.
    QVERIFY(_client->connectAndGoOn());
    QCOMPARE(indicator->property("text").toString(), QStringLiteral("● JP"));
    QCOMPARE(accessibleName(indicator), QStringLiteral("已连接 JP"));
}

void TestShellViews::tabsAndSubScreensOnMobile()
{
    showAt(390);
    QTRY_VERIFY(item(QStringLiteral("mobileShell")));
    NavViewHolder *view = _client->providers->navViewProvider();
    click(item(QStringLiteral("tab-2")));
    QCOMPARE(view->state(), NavView::stats);
    // A move to a later tab reports direction 1.
    QCOMPARE(_views->nav()->direction(), 1);

    // A drag to the left over the page moves one tab forward.
    const QPoint from(300, 300);
    QTest::mousePress(_window, Qt::LeftButton, {}, from);
    // Ten 10 px steps, 5 ms apart, and a release 100 px left of the start: 100 is at least 60, so
    // the swipe is left and the view moves from stats (tab 2) to account (tab 3).
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(_window, from - QPoint(step * 10, 0), 5);
    QTest::mouseRelease(_window, Qt::LeftButton, {}, from - QPoint(100, 0), 5);
    QTRY_COMPARE(view->state(), NavView::account);

    // Settings belongs to the account tab, so pushing it leaves the view at account.
    _views->nav()->open(QStringLiteral("settings"));
    QCOMPARE(_views->nav()->pushed(), QStringList{QStringLiteral("settings")});
    QCOMPARE(view->state(), NavView::account);
    // The shell beneath is hidden, so that no key reaches it; Esc closes the
    // sub-screen.
    QTRY_VERIFY(!item(QStringLiteral("mobileShell")));
    QTest::keyClick(_window, Qt::Key_Escape);
    // Esc pops the stack at once; the shell beneath comes back only after redrawing.
    QVERIFY(_views->nav()->pushed().isEmpty());
    QTRY_VERIFY(item(QStringLiteral("mobileShell")));
}

void TestShellViews::mobilePageKeepsClearOfTheScreensTopBar()
{
    showAt(390);
    QTRY_VERIFY(item(QStringLiteral("mobileShell")));
    // The window reaches above the area the screen makes available (by
    // about 30: the platform may keep room for a frame).
    const QRect available = _window->screen()->availableGeometry();
    _window->setGeometry(available.x(), available.y() - 30, 390, 640);
    QTRY_VERIFY(_window->y() < available.y());
    // The reach is measured rather than taken as 30, since the platform may place the window
    // elsewhere.
    const qreal reach = available.y() - _window->y();
    // The top inset equals the reach, and the tab page starts exactly that far below the window's
    // top.
    QTRY_COMPARE(_views->layout()->safeTop(), reach);
    QTRY_COMPARE(item(QStringLiteral("tabPage"))->mapToScene(QPointF(0, 0)).y(), reach);
    QQuickItem *tab = item(QStringLiteral("tab-0"));
    // The tab bar's bottom edge sits on the window's bottom edge at 640.
    QCOMPARE(tab->mapToScene(QPointF(0, tab->height())).y(), 640.0);
}

void TestShellViews::forcedLogoutDialogClosesOnlyByItsButton()
{
    // The fake backend now reports the session as inactive.
    _client->backend.answer("GET", QStringLiteral("/v1/me/session"),
                            FakeAnswer::json(200, {{QStringLiteral("active"), false}}));
    RootFlow *flow = _views->rootFlow();
    // The session check is run at once, which opens the forced-logout dialog.
    flow->_checkSession();
    QTRY_VERIFY(item(QStringLiteral("forcedLogoutConfirm")));
    QQuickItem *confirm = item(QStringLiteral("forcedLogoutConfirm"));
    // The dialog takes the keyboard focus onto its button.
    QTRY_VERIFY(confirm->hasActiveFocus());

    // Neither Esc nor a click outside the dialog may close it; 50 ms gives any close time to
    // happen, and the screen stays home.
    QTest::keyClick(_window, Qt::Key_Escape);
    QTest::mouseClick(_window, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::qWait(50);
    QVERIFY(flow->forcedLogoutDialog());
    QVERIFY(item(QStringLiteral("forcedLogoutConfirm")));
    QCOMPARE(flow->screen(), RootScreen::home);

    // Return presses the focused button, which leads to sign-in and removes both the dialog and
    // home.
    QTest::keyClick(_window, Qt::Key_Return);
    QTRY_VERIFY(item(QStringLiteral("signIn")));
    QVERIFY(!item(QStringLiteral("forcedLogoutConfirm")));
    QVERIFY(!item(QStringLiteral("home")));
}

void TestShellViews::menuCardRunsTheChosenItemAfterClosing()
{
    // The page is built in the app's own engine, so the Velquin imports and ViewProviders resolve.
    QQmlEngine *engine = qmlEngine(_window->contentItem());
    QQmlComponent component(engine);
    component.setData(R"(
        import QtQuick
        import Velquin
        import Velquin.Controls
        Item {
            id: page
            required property ViewProviders app
            property string ran
            anchors.fill: parent
            AdaptiveMenuButton {
                objectName: "menuButton"
                x: 400; y: 100
                app: page.app
                AdaptiveMenuItem { label: "Rename"; onTriggered: page.ran += "rename" }
                AdaptiveMenuItem { label: "Remove"; destructive: true; onTriggered: page.ran += "remove" }
            }
        })",
                      QUrl(QStringLiteral("qrc:/test/Menu.qml")));
    // The required app property is set at creation. The page is owned here and deleted when the
    // test returns.
    std::unique_ptr<QObject> page(component.createWithInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(_views)}}, engine->rootContext()));
    QVERIFY2(page, qPrintable(component.errorString()));
    auto *pageItem = qobject_cast<QQuickItem *>(page.get());
    pageItem->setParentItem(_window->contentItem());
    // Raised above the shell so that clicks reach the button.
    pageItem->setZ(100);
    QQuickItem *button = findItem(pageItem, QStringLiteral("menuButton"), true);

    click(button);
    // The placement is valid only once the card has opened.
    QTRY_VERIFY(button->property("placement").isValid());
    const QVariant placement = button->property("placement");
    // Two items give 2 * 44 + 10 = 98. A 208-wide card right-aligned to a 36 px button at 400
    // starts at 228.
    QCOMPARE(placement.value<MenuPlacement>().height, 2 * 44 + 10);
    QCOMPARE(placement.value<MenuPlacement>().x, 400 + 36 - 208);
    QTest::qWait(50);
    // Esc closes the card without running either item.
    QTest::keyClick(_window, Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(page->property("ran").toString(), QString());
    // The keyboard is back on the button.
    QTRY_VERIFY(button->hasActiveFocus());

    click(button);
    // 200 ms lets the card finish opening before keys reach it. Down moves from Rename to Remove,
    // and Return runs Remove after the card closes.
    QTest::qWait(200);
    QTest::keyClick(_window, Qt::Key_Down);
    QTest::keyClick(_window, Qt::Key_Return);
    QTRY_COMPARE(page->property("ran").toString(), QStringLiteral("remove"));
    // Opened again, it starts at the first row.
    click(button);
    QTest::qWait(200);
    QTest::keyClick(_window, Qt::Key_Return);
    // ran accumulates, so Rename's run follows the earlier "remove".
    QTRY_COMPARE(page->property("ran").toString(), QStringLiteral("removerename"));
}

void TestShellViews::toastsComeAndGo()
{
    _views->toast()->show(QStringLiteral("one"));
    _views->toast()->show(QStringLiteral("two"));
    // The second toast shows while the first is still present.
    QTRY_VERIFY(findNamed(_window->contentItem(), QStringLiteral("two")));
    QQuickItem *toast = findNamed(_window->contentItem(), QStringLiteral("two"));
    // Right of the sidebar on the desktop.
    const QPointF centre = toast->mapToScene(QPointF(toast->width() / 2, 0));
    // The toast is centred over the area right of the sidebar: 204 + (920 - 204) / 2 = 562.
    QCOMPARE(qRound(centre.x()), 204 + (920 - 204) / 2);
    QVERIFY(findNamed(_window->contentItem(), QStringLiteral("one")));
    // The second toast leaves after its 80 ms time.
    QTRY_VERIFY(!findNamed(_window->contentItem(), QStringLiteral("two")));
}

// Names from the backend are text, never markup: rich text would fetch the
// images and follow the links a name carries.
void TestShellViews::textsFromTheBackendShowAsWritten()
{
    // A node name carrying an image tag and bold markup.
    const QString markup = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"><b>JP</b>");
    QJsonObject node = catalogueNode(QStringLiteral("JP"));
    node[QStringLiteral("name_zh")] = markup;
    node[QStringLiteral("name_en")] = markup;
    _client->backend.answer("GET", QStringLiteral("/v1/nodes"),
                            FakeAnswer::json(200, {{QStringLiteral("nodes"), QJsonArray{node}}}));
    // Past the catalogue's guard against refreshing too often.
    _client->clock.advance(11s);
    _client->providers->nodesProvider()->refresh();
    // Waits until the refreshed catalogue holds the markup name.
    QTRY_COMPARE(_client->providers->nodesProvider()->nodes().value(0).nameZh, markup);
    click(item(QStringLiteral("nav-servers")));

    QList<QQuickItem *> texts;
    // The comma expression clears and collects again on each retry, until at least two texts show
    // the markup.
    QTRY_VERIFY(
        (texts.clear(), collectTexts(_window->contentItem(), markup, texts), texts.size() >= 2));
    for (QQuickItem *text : std::as_const(texts))
        QCOMPARE(text->property("textFormat").toInt(), 0);
}

// A full GUI application, which the shown windows need.
QTEST_MAIN(TestShellViews)
#include "tst_shell_views.moc"
