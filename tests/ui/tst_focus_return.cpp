/*
 * Loads a scene with two buttons in a focus scope, a popup with a button of its own, and a list
 * whose header area holds a search field. It attaches a FocusReturn to the window and checks where
 * the keyboard focus goes when a popup closes, when a focused control hides and reappears, and
 * when something else took the focus first. It also checks that the search field keeps the focus
 * while the list's current row is removed.
 */
#include "quick_items.h"
#include "ui/controls/focus_return.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Two buttons in a focus scope, as a page in a loader, and a popup with a
// button of its own.
const char *const scene = R"(
import QtQuick
import QtQuick.Templates as T
Window {
    width: 300; height: 300
    FocusScope {
        width: 100; height: 60
        Column {
            T.Button { objectName: "first"; width: 80; height: 30; focusPolicy: Qt.StrongFocus }
            T.Button { objectName: "second"; width: 80; height: 30; focusPolicy: Qt.StrongFocus }
        }
    }
    T.Popup {
        objectName: "popup"
        focus: true
        T.Button { objectName: "inside"; width: 80; height: 30; focus: true }
    }
    // A list whose head, above its rows, holds a search field.
    ListView {
        id: list
        objectName: "list"
        function dropFirst() { rows.remove(0) }
        function add(at, name) { rows.insert(at, { name: name }) }
        y: 100; width: 200; height: 200
        topMargin: 30
        model: ListModel { id: rows; ListElement { name: "a" } ListElement { name: "b" } }
        delegate: T.Button {
            required property string name
            objectName: "row-" + name
            width: 200; height: 30
            focusPolicy: Qt.StrongFocus
        }
        T.TextField {
            objectName: "search"
            parent: list.contentItem
            y: -30; width: 200; height: 30
        }
    }
})";

} // namespace

// Where the keyboard focus goes when what held it closes or disappears.
class TestFocusReturn : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closedPopupGivesTheFocusBack();
    void hiddenControlGetsItBackWhenShownAgain();
    void newerFocusWins();
    void searchFieldOfAListKeepsTheFocus();

private:
    QQuickItem *item(const QString &name) { return findItem(_window->contentItem(), name); }
    // The popup is not an item below the content item, so it is found as a child object of the
    // window instead.
    QObject *popup() { return _window->findChild<QObject *>(QStringLiteral("popup")); }

    std::unique_ptr<QQmlApplicationEngine> _engine;
    QQuickWindow *_window = nullptr;
};

void TestFocusReturn::init()
{
    _engine = std::make_unique<QQmlApplicationEngine>();
    _engine->loadData(scene);
    _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().value(0));
    QVERIFY(_window);
    // Parented to the window, so it goes when the engine destroys the window.
    new FocusReturn(_window);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window));
    _window->requestActivate();
    QTRY_VERIFY(_window->isActive());
}

void TestFocusReturn::cleanup()
{
    _engine.reset();
}

void TestFocusReturn::closedPopupGivesTheFocusBack()
{
    item(QStringLiteral("first"))->forceActiveFocus(Qt::TabFocusReason);
    // Reaching the second button by Tab gives its focus the Tab reason.
    QTest::keyClick(_window, Qt::Key_Tab);
    QQuickItem *second = item(QStringLiteral("second"));
    QVERIFY(second->hasActiveFocus());

    QMetaObject::invokeMethod(popup(), "open");
    QTRY_VERIFY(item(QStringLiteral("inside"))->hasActiveFocus());
    // Escape closes the popup, taking the focus away from the button inside it.
    QTest::keyClick(_window, Qt::Key_Escape);
    QTRY_VERIFY(second->hasActiveFocus());
    // Reached by Tab before, it shows its focus ring again.
    QCOMPARE(second->property("visualFocus").toBool(), true);
}

void TestFocusReturn::hiddenControlGetsItBackWhenShownAgain()
{
    QQuickItem *second = item(QStringLiteral("second"));
    item(QStringLiteral("first"))->forceActiveFocus();
    second->forceActiveFocus();
    // Hiding the focused control takes its focus away.
    second->setVisible(false);
    QTRY_VERIFY(!second->hasActiveFocus());
    // No key reaches the hidden control, and no other control takes the focus.
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(second->property("pressed").toBool(), false);
    QVERIFY(!item(QStringLiteral("first"))->hasActiveFocus());

    // Shown again, it gets its focus back.
    second->setVisible(true);
    QTRY_VERIFY(second->hasActiveFocus());
}

void TestFocusReturn::newerFocusWins()
{
    QQuickItem *first = item(QStringLiteral("first"));
    QQuickItem *second = item(QStringLiteral("second"));
    second->forceActiveFocus();
    QMetaObject::invokeMethod(popup(), "open");
    QTRY_VERIFY(item(QStringLiteral("inside"))->hasActiveFocus());
    // The popup closes and something else takes the focus at once.
    QMetaObject::invokeMethod(popup(), "close");
    first->forceActiveFocus();
    // Gives any delayed return of the focus time to run; the newer focus must survive it.
    QTest::qWait(20);
    QVERIFY(first->hasActiveFocus());
}

void TestFocusReturn::searchFieldOfAListKeepsTheFocus()
{
    QQuickItem *search = item(QStringLiteral("search"));
    QObject *list = _window->findChild<QObject *>(QStringLiteral("list"));
    const auto current = [list] { return list->property("currentItem").value<QQuickItem *>(); };
    // The search field gets the focus by mouse, as a user clicking into it would.
    search->forceActiveFocus(Qt::MouseFocusReason);
    QVERIFY(search->hasActiveFocus());
    // The current row goes: the list makes the next one current and hands it the focus.
    QMetaObject::invokeMethod(list, "dropFirst");
    QTRY_COMPARE(current(), item(QStringLiteral("row-b")));
    QVERIFY(search->hasActiveFocus());
    QMetaObject::invokeMethod(list, "add", Q_ARG(QVariant, 1), Q_ARG(QVariant, u"c"_s));
    // Adding "c" after "b" and then removing "b" makes "c" current.
    QMetaObject::invokeMethod(list, "dropFirst");
    QTRY_COMPARE(current(), item(QStringLiteral("row-c")));
    QVERIFY(search->hasActiveFocus());

    // A row the user picks keeps it, and the arrow keys move between rows.
    QMetaObject::invokeMethod(list, "add", Q_ARG(QVariant, 0), Q_ARG(QVariant, u"d"_s));
    QTRY_VERIFY(item(QStringLiteral("row-d")));
    // Makes row "d", now at index 0, current before it is clicked.
    list->setProperty("currentIndex", 0);
    QQuickItem *first = item(QStringLiteral("row-d"));
    first->forceActiveFocus(Qt::MouseFocusReason);
    // Down moves the current row, and the focus with it, to "c".
    QTest::keyClick(_window, Qt::Key_Down);
    QVERIFY(item(QStringLiteral("row-c"))->hasActiveFocus());
}

QTEST_MAIN(TestFocusReturn)
#include "tst_focus_return.moc"
