/*
 * Maps the app-wide NavView onto two shells: a five-entry desktop sidebar and a four-tab mobile
 * bar, with non-tab views pushed by name as sub-screens. The NavViewHolder stays the single source
 * of the current view, and both entry models are rebuilt from it and the language on each change.
 * A change of form factor moves the view between holder and push stack so the same screen stays
 * up. Tab moves set a direction that a single-shot timer, checked against the injected clock,
 * returns to zero.
 */
#include "ui/shell/nav_controller.h"

#include "state/app_text_holder.h"
#include "state/form_factor.h"
#include "ui/shell/nav_entry_model.h"
#include "ui/shell/swipe_rule.h"

#include <array>
#include <chrono>

namespace {

// Sidebar order. Account has no entry here; accountLabel and accountSelected serve it.
constexpr std::array sidebarViews{NavView::connect, NavView::servers, NavView::stats,
                                  NavView::settings, NavView::contact};
// Tab order is the index that currentTab, goToTab and swipes use. The last tab, account, also
// stands for every view not listed.
constexpr std::array tabViews{NavView::connect, NavView::servers, NavView::stats, NavView::account};

QString iconOf(NavView view)
{
    switch (view) {
    case NavView::connect:
        return QStringLiteral("power");
    case NavView::servers:
        return QStringLiteral("globe");
    case NavView::stats:
        return QStringLiteral("chart-column");
    case NavView::account:
        return QStringLiteral("user");
    case NavView::contact:
        return QStringLiteral("message-circle");
    case NavView::settings:
        return QStringLiteral("settings");
    case NavView::devices:
        return QStringLiteral("monitor");
    }
    return {};
}

QString tabLabel(NavView view, const AppText &text)
{
    switch (view) {
    case NavView::connect:
        return text.tabConnect();
    case NavView::servers:
        return text.tabServers();
    case NavView::stats:
        return text.tabStats();
    // Every view past the first three, account included, takes the account tab's label.
    default:
        return text.tabMe();
    }
}

} // namespace

QString navLabel(NavView view, const AppText &text)
{
    switch (view) {
    case NavView::connect:
        return text.pick(QStringLiteral("连接"), QStringLiteral("Connect"));
    case NavView::servers:
        return text.pick(QStringLiteral("节点"), QStringLiteral("Servers"));
    case NavView::stats:
        return text.pick(QStringLiteral("统计"), QStringLiteral("Stats"));
    case NavView::account:
        return text.pick(QStringLiteral("我的"), QStringLiteral("Account"));
    case NavView::contact:
        return text.pick(QStringLiteral("联系我们"), QStringLiteral("Contact us"));
    case NavView::settings:
        return text.pick(QStringLiteral("设置"), QStringLiteral("Settings"));
    case NavView::devices:
        return text.pick(QStringLiteral("我的设备"), QStringLiteral("My devices"));
    }
    return {};
}

int mobileTabOf(NavView view)
{
    for (std::size_t tab = 0; tab < tabViews.size(); ++tab) {
        if (tabViews.at(tab) == view)
            return int(tab);
    }
    // An unlisted view falls back to the last index, so settings, contact or devices give 3.
    return int(tabViews.size()) - 1;
}

NavController::NavController(NavViewHolder *view, FormFactorHolder *formFactor, AppTextHolder *text,
                             Timing timing, const Clock *clock, QObject *parent)
    : QObject(parent)
    , _navView(view)
    , _formFactor(formFactor)
    , _appText(text)
    , _timing(timing)
    , _clock(clock)
    , _sidebar(new NavEntryModel(this))
    , _tabs(new NavEntryModel(this))
{
    _directionTimer.setSingleShot(true);
    _directionTimer.setTimerType(Qt::PreciseTimer);
    connect(&_directionTimer, &QTimer::timeout, this, &NavController::_onDirectionTimer);
    // The view change rebuilds the selection marks in both models before the signals, so bindings
    // read fresh entries.
    connect(view, &NavViewHolder::changed, this, [this] {
        _refreshEntries();
        emit viewChanged();
        emit titleChanged();
    });
    connect(text, &AppTextHolder::changed, this, [this] {
        _refreshEntries();
        emit titleChanged();
    });
    connect(formFactor, &FormFactorHolder::changed, this, &NavController::_onFormFactorChanged);
    _refreshEntries();
}

void NavController::_onFormFactorChanged()
{
    // Going to the desktop, the topmost sub-screen becomes the destination and the stack empties;
    // pushed [settings, devices] makes devices current. With nothing pushed, the view stays as it
    // was.
    if (_formFactor->state() == FormFactor::desktop) {
        if (_pushed.isEmpty())
            return;
        const std::optional<NavView> top = navViewNamed(_pushed.last());
        _pushed.clear();
        emit pushedChanged();
        // A name that does not parse leaves the view unchanged; the stack is cleared anyway.
        if (top)
            _navView->set(*top);
        return;
    }
    // Going to mobile, a view without a tab is replaced by its fallback tab and pushed over it.
    // For example, settings makes the view account and adds settings to pushed.
    const NavView view = _view();
    const NavView tab = tabViews.at(std::size_t(mobileTabOf(view)));
    if (view == tab)
        return;
    _navView->set(tab);
    _pushed.append(nameOf(view));
    emit pushedChanged();
}

NavView NavController::_view() const
{
    return _navView->state();
}

const AppText &NavController::_text() const
{
    return _appText->state();
}

QString NavController::page() const
{
    return nameOf(_view());
}

QString NavController::title() const
{
    return navLabel(_view(), _text());
}

bool NavController::hasBack() const
{
    return _view() == NavView::devices;
}

QString NavController::accountLabel() const
{
    return navLabel(NavView::account, _text());
}

bool NavController::accountSelected() const
{
    // My devices is a part of the account: the sidebar keeps its entry marked.
    return _view() == NavView::account || _view() == NavView::devices;
}

int NavController::currentTab() const
{
    return mobileTabOf(_view());
}

QString NavController::tabPage() const
{
    return nameOf(tabViews.at(std::size_t(currentTab())));
}

// The sidebar marks the exact view; the tabs mark the tab that shows it, so devices or settings
// mark the account tab.
void NavController::_refreshEntries()
{
    const NavView current = _view();
    QList<NavEntry> sidebar;
    for (NavView view : sidebarViews)
        sidebar.append({nameOf(view), navLabel(view, _text()), iconOf(view), view == current});
    _sidebar->setEntries(sidebar);

    QList<NavEntry> tabs;
    const int currentTab = mobileTabOf(current);
    for (std::size_t tab = 0; tab < tabViews.size(); ++tab) {
        const NavView view = tabViews.at(tab);
        tabs.append({nameOf(view), tabLabel(view, _text()), iconOf(view), int(tab) == currentTab});
    }
    _tabs->setEntries(tabs);
}

void NavController::open(const QString &name)
{
    const std::optional<NavView> view = navViewNamed(name);
    if (!view)
        return;
    if (_formFactor->state() == FormFactor::desktop) {
        _navView->set(*view);
        return;
    }
    // On mobile a tab's view goes through goToTab, which also sets the direction. Any other name
    // is pushed over the current tab, and the holder's view stays as it is.
    const auto tab = std::find(tabViews.begin(), tabViews.end(), *view);
    if (tab != tabViews.end()) {
        goToTab(int(tab - tabViews.begin()));
        return;
    }
    _pushed.append(name);
    emit pushedChanged();
}

void NavController::back()
{
    if (_view() == NavView::devices)
        _navView->set(NavView::account);
}

void NavController::goToTab(int tab)
{
    const int current = currentTab();
    // An out-of-range tab or the current one does nothing, so a swipe past either end is ignored:
    // tab 0 with a right swipe asks for -1.
    if (tab < 0 || tab >= int(tabViews.size()) || tab == current)
        return;
    // Direction is set before the view changes, so listeners of viewChanged already read the new
    // direction.
    _setDirection(tab > current ? 1 : -1);
    _navView->set(tabViews.at(std::size_t(tab)));
    // Each move records its time and restarts the timer, so a quick series of moves keeps the
    // direction until the reset period has passed since the last one.
    _movedAt = _clock->now();
    _directionTimer.start(_timing.tabDirectionReset);
}

void NavController::swipe(qreal movement, qreal velocity)
{
    // swipeOf classifies the drag; left asks for the next tab, right for the previous one, and
    // goToTab bounds both.
    switch (swipeOf(movement, velocity)) {
    case Swipe::left:
        goToTab(currentTab() + 1);
        break;
    case Swipe::right:
        goToTab(currentTab() - 1);
        break;
    case Swipe::none:
        break;
    }
}

void NavController::pop()
{
    if (_pushed.isEmpty())
        return;
    // Only the stack changes; the holder's view stays the tab beneath.
    _pushed.removeLast();
    emit pushedChanged();
}

void NavController::clearPushed()
{
    if (_pushed.isEmpty())
        return;
    _pushed.clear();
    emit pushedChanged();
}

void NavController::_setDirection(int direction)
{
    // Only an actual change emits, so repeated moves the same way stay quiet.
    if (direction == _direction)
        return;
    _direction = direction;
    emit directionChanged();
}

void NavController::_onDirectionTimer()
{
    using namespace std::chrono;
    // A timer may fire early; the clock decides.
    const auto since = duration_cast<milliseconds>(_clock->now() - _movedAt);
    // If the timer fired before the period passed on the clock, it is rearmed for the rest. With a
    // 300 ms reset that fires at 290 ms, it rearms for 10 ms.
    if (since < _timing.tabDirectionReset) {
        _directionTimer.start(_timing.tabDirectionReset - since);
        return;
    }
    _setDirection(0);
}
