/*
 * Checks, as data-driven Qt tests, the rules behind the home shells: the width that splits mobile
 * from desktop, when a horizontal drag counts as a swipe, where a menu card opens beside its
 * button, how much of a window the screen's bars cover, each navigation view's labels, names and
 * mobile tab, and the connection indicator's text. Each _data slot adds rows that QTest feeds one
 * at a time to the slot of the same name. That slot fetches the columns by name and type and
 * compares the rule's result with the expected value.
 */
#include "l10n/app_text.h"
#include "state/form_factor.h"
#include "state/nav_view.h"
#include "ui/shell/connection_indicator.h"
#include "ui/shell/menu_placement.h"
#include "ui/shell/nav_controller.h"
#include "ui/shell/safe_area.h"
#include "ui/shell/swipe_rule.h"

#include <QSignalSpy>
#include <QTest>

// The geometry and text rules of the home shells.
class TestShellRules : public QObject {
    Q_OBJECT
private slots:
    void formFactorByWidth_data();
    void formFactorByWidth();
    void swipeByDistanceAndSpeed_data();
    void swipeByDistanceAndSpeed();
    void menuCardPlacement_data();
    void menuCardPlacement();
    void safeInsetsOfTheScreensBars_data();
    void safeInsetsOfTheScreensBars();
    void destinationLabels_data();
    void destinationLabels();
    void viewNamesRoundTrip();
    void mobileTabOfEveryView_data();
    void mobileTabOfEveryView();
    void indicatorText_data();
    void indicatorText();
};

void TestShellRules::formFactorByWidth_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<FormFactor>("expected");
    // 679.5 is still mobile, so every width below 680, fractional ones included, is mobile and 680
    // is the first desktop width.
    QTest::newRow("0") << 0.0 << FormFactor::mobile;
    QTest::newRow("390, a phone") << 390.0 << FormFactor::mobile;
    QTest::newRow("679") << 679.0 << FormFactor::mobile;
    QTest::newRow("679.5") << 679.5 << FormFactor::mobile;
    QTest::newRow("680") << 680.0 << FormFactor::desktop;
    QTest::newRow("720, the window's minimum") << 720.0 << FormFactor::desktop;
}

void TestShellRules::formFactorByWidth()
{
    QFETCH(qreal, width);
    QFETCH(FormFactor, expected);
    QCOMPARE(formFactorForWidth(width), expected);

    // A fresh holder emits changed once for a mobile width and never for a desktop one, so it
    // starts as desktop and signals only when its state really changes.
    FormFactorHolder holder;
    QSignalSpy changes(&holder, &FormFactorHolder::changed);
    holder.setWindowWidth(width);
    QCOMPARE(holder.state(), expected);
    QCOMPARE(changes.size(), expected == FormFactor::desktop ? 0 : 1);
    // toString gives the qualified form, prefixed with "FormFactor.".
    QCOMPARE(toString(expected), expected == FormFactor::desktop
                                     ? QStringLiteral("FormFactor.desktop")
                                     : QStringLiteral("FormFactor.mobile"));
}

void TestShellRules::swipeByDistanceAndSpeed_data()
{
    // A movement of at least 60 px decides by its own sign whatever the release speed (-80 px at
    // +400 px/s gives left). Below 60 px, a speed beyond 300 px/s decides by the speed's sign (50
    // px at -400 px/s gives left). 59 px at exactly 300 px/s gives none.
    QTest::addColumn<qreal>("movement");
    QTest::addColumn<qreal>("velocity");
    QTest::addColumn<Swipe>("expected");
    QTest::newRow("still") << 0.0 << 0.0 << Swipe::none;
    QTest::newRow("59 px left, slow") << -59.0 << -300.0 << Swipe::none;
    QTest::newRow("60 px left") << -60.0 << 0.0 << Swipe::left;
    QTest::newRow("short but fast to the left") << -10.0 << -301.0 << Swipe::left;
    QTest::newRow("59 px right, slow") << 59.0 << 300.0 << Swipe::none;
    QTest::newRow("60 px right") << 60.0 << 0.0 << Swipe::right;
    QTest::newRow("40 px at 500 px/s to the right") << 40.0 << 500.0 << Swipe::right;
    QTest::newRow("dragged right, flung left") << 50.0 << -400.0 << Swipe::left;
    QTest::newRow("dragged far left, released moving right") << -80.0 << 400.0 << Swipe::left;
}

void TestShellRules::swipeByDistanceAndSpeed()
{
    QFETCH(qreal, movement);
    QFETCH(qreal, velocity);
    QFETCH(Swipe, expected);
    QCOMPARE(swipeOf(movement, velocity), expected);
}

void TestShellRules::menuCardPlacement_data()
{
    // Every expected card is 208 wide and right-aligned to the button: 600 + 36 - 208 = 428. Its
    // height is 44 per item plus 10, so 1, 3, 4 and 5 items give 54, 142, 186 and 230. Opening
    // down it starts 6 below the button: 100 + 36 + 6 = 142.
    QTest::addColumn<QRectF>("button");
    QTest::addColumn<QSizeF>("window");
    QTest::addColumn<qreal>("topInset");
    QTest::addColumn<qreal>("bottomInset");
    QTest::addColumn<int>("items");
    QTest::addColumn<MenuPlacement>("expected");

    // A 36-px button; three items make a card 142 high.
    QTest::newRow("room below: opens down, right edges aligned")
        << QRectF(600, 100, 36, 36) << QSizeF(920, 640) << 0.0 << 0.0 << 3
        << MenuPlacement{428, 142, 208, 142, 44, true};
    // Opening up, the card ends 6 above the button: 560 - 6 - 142 = 412.
    QTest::newRow("no room below: opens up")
        << QRectF(600, 560, 36, 36) << QSizeF(920, 640) << 0.0 << 0.0 << 3
        << MenuPlacement{428, 412, 208, 142, 44, false};
    // The room below (400 - 206 = 194) beats the room above (170), so the card opens down at 206 +
    // 6 = 212 and keeps its full height.
    QTest::newRow("short of room both ways, more below: opens down")
        << QRectF(600, 170, 36, 36) << QSizeF(920, 400) << 0.0 << 0.0 << 4
        << MenuPlacement{428, 212, 208, 186, 44, true};
    // The room above (200 - 20 = 180) beats the room below (300 - 236 = 64). Opening up would put
    // the top at 200 - 6 - 230 = -36, so y is raised to 20 + 8 = 28.
    QTest::newRow("short of room both ways, more above: clamped under the top inset")
        << QRectF(600, 200, 36, 36) << QSizeF(920, 300) << 20.0 << 0.0 << 5
        << MenuPlacement{428, 28, 208, 230, 44, false};
    // Opening down would end at 476 + 6 + 142 = 624, past 640 - 60 = 580, so the card opens up at
    // 440 - 6 - 142 = 292.
    QTest::newRow("bottom inset counts against the room below")
        << QRectF(600, 440, 36, 36) << QSizeF(920, 640) << 0.0 << 60.0 << 3
        << MenuPlacement{428, 292, 208, 142, 44, false};
    // 20 + 36 - 208 = -152 is raised to the 8 margin.
    QTest::newRow("near the left edge: shifted right to 8")
        << QRectF(20, 100, 36, 36) << QSizeF(920, 640) << 0.0 << 0.0 << 1
        << MenuPlacement{8, 142, 208, 54, 44, true};
    // Right-aligned the card would reach 936, past the 920 window, so x becomes 920 - 8 - 208 =
    // 704.
    QTest::newRow("past the right edge: shifted left to 8 from it")
        << QRectF(900, 100, 36, 36) << QSizeF(920, 640) << 0.0 << 0.0 << 1
        << MenuPlacement{704, 142, 208, 54, 44, true};
    // The right clamp would give 200 - 8 - 208 = -16, which conflicts with the 8 left margin; the
    // left margin wins.
    QTest::newRow("window narrower than the card: the left margin holds")
        << QRectF(150, 100, 36, 36) << QSizeF(200, 640) << 0.0 << 0.0 << 1
        << MenuPlacement{8, 142, 208, 54, 44, true};
}

void TestShellRules::menuCardPlacement()
{
    QFETCH(QRectF, button);
    QFETCH(QSizeF, window);
    QFETCH(qreal, topInset);
    QFETCH(qreal, bottomInset);
    QFETCH(int, items);
    QFETCH(MenuPlacement, expected);
    const MenuPlacement card = placeMenuCard(button, window, topInset, bottomInset, items);
    // The fields are compared one by one first, so a failure shows which of them differs. The
    // whole-struct comparison then also covers the width and the fifth value.
    QCOMPARE(card.x, expected.x);
    QCOMPARE(card.y, expected.y);
    QCOMPARE(card.height, expected.height);
    QCOMPARE(card.down, expected.down);
    QCOMPARE(card, expected);
}

void TestShellRules::safeInsetsOfTheScreensBars_data()
{
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QRectF>("available");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<qreal>("top");
    QTest::addColumn<qreal>("bottom");

    // A 390 x 844 screen whose bars take 47 at the top and 34 at the bottom.
    const QRectF phone(0, 47, 390, 844 - 47 - 34);
    // A window inside the available area is covered by no bar.
    QTest::newRow("a window within the available area")
        << QRectF(100, 100, 390, 600) << QRectF(0, 32, 1280, 768) << false << 0.0 << 0.0;
    // Top is 47 - 0 = 47. Bottom is 844 - (47 + 763) = 34.
    QTest::newRow("a window over the whole phone screen")
        << QRectF(0, 0, 390, 844) << phone << false << 47.0 << 34.0;
    // Full screen ignores the bars entirely.
    QTest::newRow("full screen: no bars") << QRectF(0, 0, 390, 844) << phone << true << 0.0 << 0.0;
    // The top inset is capped at the window's own 30 height. The window ends above the bottom bar,
    // so the bottom inset is 0.
    QTest::newRow("a window wholly under the top bar")
        << QRectF(0, 0, 390, 30) << phone << false << 30.0 << 0.0;
    // Coordinates are absolute across screens: 1047 - 1000 = 47 and 1844 - (1047 + 763) = 34.
    QTest::newRow("a window on a screen placed below another")
        << QRectF(0, 1000, 390, 844) << QRectF(0, 1047, 390, 763) << false << 47.0 << 34.0;
}

void TestShellRules::safeInsetsOfTheScreensBars()
{
    QFETCH(QRectF, window);
    QFETCH(QRectF, available);
    QFETCH(bool, fullScreen);
    QFETCH(qreal, top);
    QFETCH(qreal, bottom);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(safeInsetsOf(window, available, fullScreen), (SafeInsets{top, bottom}));
}

void TestShellRules::destinationLabels_data()
{
    QTest::addColumn<NavView>("view");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    QTest::newRow("connect") << NavView::connect << QStringLiteral("连接")
                             << QStringLiteral("Connect");
    QTest::newRow("servers") << NavView::servers << QStringLiteral("节点")
                             << QStringLiteral("Servers");
    QTest::newRow("stats") << NavView::stats << QStringLiteral("统计") << QStringLiteral("Stats");
    QTest::newRow("settings") << NavView::settings << QStringLiteral("设置")
                              << QStringLiteral("Settings");
    QTest::newRow("contact") << NavView::contact << QStringLiteral("联系我们")
                             << QStringLiteral("Contact us");
    QTest::newRow("account") << NavView::account << QStringLiteral("我的")
                             << QStringLiteral("Account");
    QTest::newRow("devices") << NavView::devices << QStringLiteral("我的设备")
                             << QStringLiteral("My devices");
}

void TestShellRules::destinationLabels()
{
    QFETCH(NavView, view);
    QFETCH(QString, zh);
    QFETCH(QString, en);
    // The same view gives each language's text from the AppText of that language.
    QCOMPARE(navLabel(view, AppText::of(AppLang::zh)), zh);
    QCOMPARE(navLabel(view, AppText::of(AppLang::en)), en);
}

void TestShellRules::viewNamesRoundTrip()
{
    const QList<NavView> views{NavView::connect, NavView::servers, NavView::stats,
                               NavView::account, NavView::contact, NavView::settings,
                               NavView::devices};
    QStringList names;
    // nameOf gives a bare name that navViewNamed turns back into the same view, and toString adds
    // the "NavView." prefix.
    for (NavView view : views) {
        names.append(nameOf(view));
        QCOMPARE(navViewNamed(nameOf(view)), view);
        QCOMPARE(toString(view), QStringLiteral("NavView.") + nameOf(view));
    }
    QCOMPARE(names.join(QLatin1Char(',')),
             QStringLiteral("connect,servers,stats,account,contact,settings,devices"));
    // navViewNamed accepts only the bare form; the qualified name and the empty string both give
    // nullopt.
    QCOMPARE(navViewNamed(QStringLiteral("NavView.connect")), std::nullopt);
    QCOMPARE(navViewNamed(QString()), std::nullopt);
}

void TestShellRules::mobileTabOfEveryView_data()
{
    QTest::addColumn<NavView>("view");
    QTest::addColumn<int>("tab");
    QTest::newRow("connect") << NavView::connect << 0;
    QTest::newRow("servers") << NavView::servers << 1;
    QTest::newRow("stats") << NavView::stats << 2;
    QTest::newRow("account") << NavView::account << 3;
    // Contact, settings and devices have no tab of their own and fall on the account tab, 3.
    QTest::newRow("contact: the account tab") << NavView::contact << 3;
    QTest::newRow("settings: the account tab") << NavView::settings << 3;
    QTest::newRow("devices: the account tab") << NavView::devices << 3;
}

void TestShellRules::mobileTabOfEveryView()
{
    QFETCH(NavView, view);
    QFETCH(int, tab);
    QCOMPARE(mobileTabOf(view), tab);
}

void TestShellRules::indicatorText_data()
{
    QTest::addColumn<VpnPhase>("phase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("on") << VpnPhase::on << QStringLiteral("● JP");
    // Connecting and off both show the hollow mark alone; only on adds the region.
    QTest::newRow("connecting") << VpnPhase::connecting << QStringLiteral("○");
    QTest::newRow("off") << VpnPhase::off << QStringLiteral("○");
}

void TestShellRules::indicatorText()
{
    QFETCH(VpnPhase, phase);
    QFETCH(QString, expected);
    // The slot's own name would hide the free function, so it is named from the global scope.
    QCOMPARE(::indicatorText(phase, QStringLiteral("JP")), expected);
}

// A core application without a GUI is enough, since no window is shown here.
QTEST_GUILESS_MAIN(TestShellRules)
#include "tst_shell_rules.moc"
