/*
 * Loads one QML window holding each shared control once, with every handler appending a letter to
 * the window's `events` string. It then drives the controls by keyboard, mouse and accessibility
 * actions, and checks the outcome by comparing that string or reading accessible roles and states.
 * init builds the chain messenger, providers, view providers and engine, and hands the view
 * providers to the scene as its required `app` property. It then waits until the window is active
 * so key clicks reach the focused item. cleanup releases the chain in reverse.
 */
#include "platform/channels/channel_messenger.h"
#include "quick_items.h"
#include "startup/qml_modules.h"
#include "state/app_providers.h"
#include "ui/controls/toast_center.h"
#include "ui/view_providers.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// Every control once, each reporting what it was asked to do into `events`.
const char *const scene = R"(
import QtQuick
import Velquin
import Velquin.Controls
Window {
    id: root
    required property ViewProviders app
    property string events
    width: 640; height: 480
    Column {
        VelquinButton { objectName: "button"; text: "连接"; onClicked: root.events += "b" }
        VelquinButton { objectName: "disabled"; text: "Off"; enabled: false; onClicked: root.events += "d" }
        VelquinSwitch { objectName: "switch"; Accessible.name: "深色外观"; on: false; onSwitched: on => root.events += on ? "S" : "s" }
        LangSwitch { objectName: "lang"; zh: true; onPicked: zh => root.events += zh ? "Z" : "E" }
        ListCard {
            width: 300
            InfoRow { objectName: "info"; title: "邮箱"; value: "a@b.c" }
            NavRow { objectName: "nav"; title: "我的设备"; onClicked: root.events += "n" }
        }
        MenuCard {
            objectName: "menu"
            model: ListModel {
                ListElement { iconName: "pencil"; label: "重命名"; destructive: false }
                ListElement { iconName: "trash-2"; label: "移除设备"; destructive: true }
            }
            onPicked: index => root.events += "m" + index
            onDismissed: root.events += "x"
        }
        PressableTab { objectName: "tab"; text: "节点"; current: true; onClicked: root.events += "t" }
    }
    MouseArea { objectName: "beneath"; anchors.fill: parent; z: -1; onClicked: root.events += "u" }
    ToastHost { objectName: "toasts"; anchors.fill: parent; center: root.app.toast; inset: 204 }
})";

} // namespace

// The shared controls as the real QML draws them, driven by keyboard, mouse
// and a screen reader's actions.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test, so every test starts from a freshly loaded window whose `events`
    // string is empty.
    void init();
    void cleanup();

    void pressesReachTheOwner_data();
    void pressesReachTheOwner();
    void disabledButtonIgnoresEveryPress();
    void tabSkipsRowsThatDoNothing();
    void screenReaderSeesRolesAndStates();
    void menuCardMovesWithArrowsAndClosesOnEscape();
    void toastSitsRightOfTheInsetAndTakesNoInput();

private:
    // Looks an item up by the objectName given in `scene`, searching below the window's content
    // item.
    QQuickItem *item(const QString &name) { return findItem(_window->contentItem(), name); }
    // Each handler appends one letter, so comparing this string checks both the order and the
    // number of presses, for example "SSE" for two switch presses and then one English pick.
    QString events() const { return _window->property("events").toString(); }
    // Gives the target active focus with the Tab reason and fails the test unless it is non-null
    // and really took the focus.
    void focus(QQuickItem *target);

    // Owned in creation order; cleanup resets them in reverse so nothing outlives what it points
    // at.
    std::unique_ptr<ChannelMessenger> _messenger;
    std::unique_ptr<Providers> _providers;
    std::unique_ptr<ViewProviders> _views;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    // Owned by the engine, not by this class; it is only valid until `_engine` is reset.
    QQuickWindow *_window = nullptr;
};

void TestControls::init()
{
    linkQmlModules();
    _messenger = std::make_unique<ChannelMessenger>();
    // A local holding the messenger pointer; the messenger itself lives in `_messenger` for the
    // whole test.
    Platform platform;
    platform.messenger = _messenger.get();
    _providers = std::make_unique<Providers>(platform);
    _views = std::make_unique<ViewProviders>(_providers.get());
    _engine = std::make_unique<QQmlApplicationEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/"));
    _views->attachTo(_engine.get());
    // `app` is a required property of the root Window, so it has to be set before loadData creates
    // the scene, or creation fails.
    _engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(_views.get())}});
    _engine->loadData(scene);
    // value(0) yields null when the scene did not load, which the next check turns into a failure.
    _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0));
    QVERIFY(_window);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window));
    // Key clicks go to the active window's focus item, so the tests wait for activation before
    // sending any.
    _window->requestActivate();
    QTRY_VERIFY(_window->isActive());
}

void TestControls::cleanup()
{
    // Turns accessibility back off after screenReaderSeesRolesAndStates switched it on, so later
    // tests start without it.
    QAccessible::setActive(false);
    // The engine goes first because the scene's `app` property and ToastHost refer to objects
    // owned by `_views`.
    _engine.reset();
    _views.reset();
    _providers.reset();
    _messenger.reset();
}

void TestControls::focus(QQuickItem *target)
{
    QVERIFY(target);
    target->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(target->hasActiveFocus());
}

// `once` is the letter a single press of that control adds to `events`; the test expects it four
// times.
void TestControls::pressesReachTheOwner_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("once");

    QTest::newRow("button") << QStringLiteral("button") << QStringLiteral("b");
    // The switch keeps no state: every press asks for the negated value.
    QTest::newRow("switch") << QStringLiteral("switch") << QStringLiteral("S");
    QTest::newRow("nav row") << QStringLiteral("nav") << QStringLiteral("n");
    QTest::newRow("tab") << QStringLiteral("tab") << QStringLiteral("t");
}

// Four routes press the control: Return, Enter, Space and the accessible press action, each
// expected to add exactly one event, for example "bbbb" for the button.
void TestControls::pressesReachTheOwner()
{
    QFETCH(QString, name);
    QFETCH(QString, once);
    QQuickItem *control = item(name);
    focus(control);

    QTest::keyClick(_window, Qt::Key_Return);
    QTest::keyClick(_window, Qt::Key_Enter);
    QTest::keyClick(_window, Qt::Key_Space);
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
    QVERIFY(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(events(), once.repeated(4));
    // Each pressable control must expose a non-empty accessible name.
    QVERIFY(!face->text(QAccessible::Name).isEmpty());
    // The owner decides what is on or current; no press changes it.
    QVERIFY(!face->state().checked);
}

// The disabled button is dimmed and must ignore the mouse, keys and the accessible press alike.
void TestControls::disabledButtonIgnoresEveryPress()
{
    QQuickItem *button = item(QStringLiteral("disabled"));
    QCOMPARE(button->opacity(), 0.45);
    // Clicks 10 px below the button's top at its horizontal middle; only a 'd' from the button's
    // own handler counts as a failure.
    QTest::mouseClick(_window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, 10)).toPoint());
    // Not checked with focus(): the test only needs the keys sent, whether or not the disabled
    // button took the focus.
    button->forceActiveFocus();
    QTest::keyClick(_window, Qt::Key_Return);
    QTest::keyClick(_window, Qt::Key_Space);
    QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QVERIFY(!events().contains(QLatin1Char('d')));
}

void TestControls::tabSkipsRowsThatDoNothing()
{
    // Reading order: button, switch, the two language segments, the nav
    // row (the info row only informs), then the menu's first row.
    focus(item(QStringLiteral("button")));
    // The accessible name of each item Tab lands on, in order, after starting from the button.
    QStringList reached;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(_window, Qt::Key_Tab);
        QQuickItem *focused = _window->activeFocusItem();
        QVERIFY(focused);
        reached << QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
    }
    QCOMPARE(reached,
             (QStringList{QStringLiteral("深色外观"), QStringLiteral("中文"), QStringLiteral("EN"),
                          QStringLiteral("我的设备"), QStringLiteral("重命名")}));

    // The current language's segment still reports its language.
    focus(item(QStringLiteral("lang"))->nextItemInFocusChain());
    // Space on the already current Chinese segment still emits the pick, so the owner sees "Z".
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(events(), QStringLiteral("Z"));
}

void TestControls::screenReaderSeesRolesAndStates()
{
    // A screen reader that starts while the controls are shown: Qt's
    // controls announce themselves anew then.
    QAccessible::setActive(true);
    // Looks the interface up afresh each time so every check reads the control's current state.
    const auto face = [](QQuickItem *control) {
        return QAccessible::queryAccessibleInterface(control);
    };
    QQuickItem *toggle = item(QStringLiteral("switch"));
    QCOMPARE(face(toggle)->role(), QAccessible::CheckBox);
    QVERIFY(!face(toggle)->state().checked);
    // Checked state follows the owner's `on` property, not presses.
    toggle->setProperty("on", true);
    QVERIFY(face(toggle)->state().checked);
    // Pressing asks the owner and changes nothing by itself.
    toggle->setProperty("on", false);
    // The toggle action and Space each ask for the negated value of `on`, which is false, so both
    // add "S".
    face(toggle)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    focus(toggle);
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(events(), QStringLiteral("SS"));
    QVERIFY(!face(toggle)->state().checked);

    // The two language segments follow the LangSwitch item in the focus chain, Chinese first.
    QQuickItem *chinese = item(QStringLiteral("lang"))->nextItemInFocusChain();
    QQuickItem *english = chinese->nextItemInFocusChain();
    QCOMPARE(face(chinese)->role(), QAccessible::RadioButton);
    QCOMPARE(face(english)->role(), QAccessible::RadioButton);
    QVERIFY(face(chinese)->state().checked);
    QVERIFY(!face(english)->state().checked);
    focus(english);
    // Picking English only reports "E"; the checked state changes only when the owner sets `zh`
    // below.
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(events(), QStringLiteral("SSE"));
    QVERIFY(!face(english)->state().checked);
    item(QStringLiteral("lang"))->setProperty("zh", false);
    QVERIFY(!face(chinese)->state().checked);
    QVERIFY(face(english)->state().checked);

    // Rows are list items; the one that leads somewhere can be pressed.
    QCOMPARE(face(item(QStringLiteral("info")))->role(), QAccessible::ListItem);
    QCOMPARE(face(item(QStringLiteral("nav")))->role(), QAccessible::ListItem);
    QVERIFY(face(item(QStringLiteral("nav")))
                ->actionInterface()
                ->actionNames()
                .contains(QAccessibleActionInterface::pressAction()));
    // The menu card's first row follows the card in the focus chain and reads as a menu item.
    QCOMPARE(face(item(QStringLiteral("menu"))->nextItemInFocusChain())->role(),
             QAccessible::MenuItem);
    // A tab is a page tab, selected while current.
    QQuickItem *tab = item(QStringLiteral("tab"));
    QCOMPARE(face(tab)->role(), QAccessible::PageTab);
    QVERIFY(face(tab)->state().selected);
    tab->setProperty("current", false);
    QVERIFY(!face(tab)->state().selected);
}

void TestControls::menuCardMovesWithArrowsAndClosesOnEscape()
{
    QQuickItem *menu = item(QStringLiteral("menu"));
    focus(menu->nextItemInFocusChain());
    // Down moves to row 1 and Return picks it ("m1"), Up returns to row 0 and Space picks it
    // ("m0"), and Escape dismisses ("x").
    QTest::keyClick(_window, Qt::Key_Down);
    QTest::keyClick(_window, Qt::Key_Return);
    QTest::keyClick(_window, Qt::Key_Up);
    QTest::keyClick(_window, Qt::Key_Space);
    QTest::keyClick(_window, Qt::Key_Escape);
    QCOMPARE(events(), QStringLiteral("m1m0x"));
}

void TestControls::toastSitsRightOfTheInsetAndTakesNoInput()
{
    // Shows a toast through the same center the scene's ToastHost is bound to.
    _views->toast()->show(QStringLiteral("已复制"));
    QTRY_VERIFY(item(QStringLiteral("toast")));
    QQuickItem *toast = item(QStringLiteral("toast"));
    // Waited for, since the toast only reaches full opacity after it appears.
    QTRY_COMPARE(toast->opacity(), 1.0);
    // Centred in the 436 px right of the inset, 28 above the bottom.
    QCOMPARE(toast->x() + toast->width() / 2, 204 + 436 / 2.0);
    // The window is 480 high, so the toast's bottom edge must be at 452.
    QCOMPARE(toast->y() + toast->height(), 480 - 28.0);

    const QPointF centre = toast->mapToScene(QPointF(toast->width() / 2, toast->height() / 2));
    // The click lands on the toast yet reaches the MouseArea beneath it, which records "u".
    QTest::mouseClick(_window, Qt::LeftButton, {}, centre.toPoint());
    QCOMPARE(events(), QStringLiteral("u"));
}

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
