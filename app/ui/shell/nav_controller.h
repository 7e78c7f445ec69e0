#pragma once

#include "state/nav_view.h"
#include "ui/shell/nav_entry_model.h"
#include "util/clock.h"
#include "util/timing.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppText;
class AppTextHolder;
class FormFactorHolder;

// The destination's label in the language of text: the sidebar entry and the
// desktop top bar's title.
QString navLabel(NavView view, const AppText &text);
// The mobile tab that shows the view: its place among connect, servers, stats
// and account; any other view shows the account tab.
int mobileTabOf(NavView view);

// Navigation as the shells draw it, over the app-wide destination. Pages name
// destinations by their bare names ("servers"). On the desktop a destination
// is shown in the content area; on mobile a tab's view goes to its tab, any
// other view opens as a sub-screen pushed over the shell.
//
// A change of form factor keeps what is shown: a destination that is no tab
// becomes a sub-screen on mobile, and the topmost sub-screen the destination
// on the desktop.
//
// The mobile direction of travel is +1 or -1 after a move between tabs and
// returns to 0 once Timing::tabDirectionReset has passed on the clock since
// the latest move.
class NavController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    // The bare name of the current destination.
    Q_PROPERTY(QString page READ page NOTIFY viewChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    // Only the devices view has a way back, to the account.
    Q_PROPERTY(bool hasBack READ hasBack NOTIFY viewChanged)
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY titleChanged)
    Q_PROPERTY(bool accountSelected READ accountSelected NOTIFY viewChanged)
    Q_PROPERTY(NavEntryModel *sidebar READ sidebar CONSTANT)
    Q_PROPERTY(NavEntryModel *tabs READ tabs CONSTANT)
    Q_PROPERTY(int currentTab READ currentTab NOTIFY viewChanged)
    // The bare name of the current tab's page.
    Q_PROPERTY(QString tabPage READ tabPage NOTIFY viewChanged)
    Q_PROPERTY(int direction READ direction NOTIFY directionChanged)
    // The sub-screens pushed over the mobile shell, bottom first.
    Q_PROPERTY(QStringList pushed READ pushed NOTIFY pushedChanged)

public:
    NavController(NavViewHolder *view, FormFactorHolder *formFactor, AppTextHolder *text,
                  Timing timing, const Clock *clock, QObject *parent = nullptr);

    QString page() const;
    QString title() const;
    bool hasBack() const;
    QString accountLabel() const;
    bool accountSelected() const;
    NavEntryModel *sidebar() const { return _sidebar; }
    NavEntryModel *tabs() const { return _tabs; }
    int currentTab() const;
    QString tabPage() const;
    int direction() const { return _direction; }
    QStringList pushed() const { return _pushed; }

    // Shows the named destination; an unknown name does nothing.
    Q_INVOKABLE void open(const QString &name);
    // The top bar's back arrow: from the devices to the account.
    Q_INVOKABLE void back();
    // A tapped tab, or a page's action, on mobile.
    Q_INVOKABLE void goToTab(int tab);
    // A horizontal drag over the mobile shell has ended.
    Q_INVOKABLE void swipe(qreal movement, qreal velocity);
    // Closes the topmost sub-screen, if any.
    Q_INVOKABLE void pop();
    // Closes every sub-screen: the home shell has left the window.
    void clearPushed();

signals:
    void viewChanged();
    void titleChanged();
    void directionChanged();
    void pushedChanged();

private:
    NavView _view() const;
    const AppText &_text() const;
    void _refreshEntries();
    void _setDirection(int direction);
    void _onDirectionTimer();
    void _onFormFactorChanged();

    NavViewHolder *_navView;
    FormFactorHolder *_formFactor;
    AppTextHolder *_appText;
    Timing _timing;
    const Clock *_clock;
    NavEntryModel *_sidebar;
    NavEntryModel *_tabs;
    int _direction = 0;
    Clock::TimePoint _movedAt;
    QTimer _directionTimer;
    QStringList _pushed;
};
