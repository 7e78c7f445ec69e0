#include "quick_items.h"
#include "ui/focus_return.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

private:
    QQuickItem *item(const QString &name) { return findItem(_window->contentItem(), name); }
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
    QTest::keyClick(_window, Qt::Key_Tab);
    QQuickItem *second = item(QStringLiteral("second"));
    QVERIFY(second->hasActiveFocus());

    QMetaObject::invokeMethod(popup(), "open");
    QTRY_VERIFY(item(QStringLiteral("inside"))->hasActiveFocus());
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
    second->setVisible(false);
    QTRY_VERIFY(!second->hasActiveFocus());
    // No key reaches the hidden control, and no other control takes the focus.
    QTest::keyClick(_window, Qt::Key_Space);
    QCOMPARE(second->property("pressed").toBool(), false);
    QVERIFY(!item(QStringLiteral("first"))->hasActiveFocus());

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
    QTest::qWait(20);
    QVERIFY(first->hasActiveFocus());
}

QTEST_MAIN(TestFocusReturn)
#include "tst_focus_return.moc"
