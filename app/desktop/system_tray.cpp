/*
 * Builds the tray icon and its menu, turns the watched window's close into hiding, and shows the
 * window when no tray appears in time. Control goes from the constructor to init(), then to
 * _makeIcon at once or on the presence's appeared signal, or to _noTray when the timer ends;
 * quit() ends it all. _quitting is checked by init, _makeIcon and _noTray, so once a quit has
 * begun no icon is built and the fallback does not fire.
 */
#include "desktop/system_tray.h"

#include "bridge/log.h"
#include "platform/tray_presence.h"
#include "util/display_text.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

TrayService::TrayService(QWindow *window, TrayPresence *presence,
                         std::chrono::milliseconds trayWait, QObject *parent)
    : QObject(parent)
    , _window(window)
    , _presence(presence)
{
    // Installed here rather than in init(), so a close is turned into hiding even before the tray
    // exists.
    _window->installEventFilter(this);
    // The wait runs at most once; _makeIcon stops it when a tray shows up first.
    _trayWait.setSingleShot(true);
    _trayWait.setInterval(trayWait);
    connect(&_trayWait, &QTimer::timeout, this, &TrayService::_noTray);
}

TrayService::~TrayService() = default;

void TrayService::init()
{
    // A quit asked for before the first screen was drawn leaves no icon behind.
    if (_quitting)
        return;
    // The menu is made even when there is no tray yet, because _makeIcon refuses to run without
    // it.
    _menu = std::make_unique<QMenu>();
    // Fixed texts: the tray menu does not follow the UI language.
    connect(_menu->addAction(QStringLiteral("显示主界面")), &QAction::triggered, this,
            [this] { onTrayMenuItemClick(QStringLiteral("show")); });
    _menu->addSeparator();
    connect(_menu->addAction(QStringLiteral("退出")), &QAction::triggered, this,
            [this] { onTrayMenuItemClick(QStringLiteral("quit")); });

    if (_presence && _presence->present()) {
        _makeIcon();
        return;
    }
    // A tray that starts later still gets the icon through this signal.
    if (_presence)
        connect(_presence, &TrayPresence::appeared, this, &TrayService::_makeIcon);
    // Only a hidden window needs the fallback; a visible one is already reachable, so no timer is
    // started.
    if (_window && !_window->isVisible())
        _trayWait.start();
}

void TrayService::_makeIcon()
{
    // Guards against a second appeared signal, a quit in progress, and a call before init() made
    // the menu.
    if (_tray || _quitting || !_menu)
        return;
    _trayWait.stop();
    _tray = std::make_unique<QSystemTrayIcon>(QIcon(QStringLiteral(":/assets/tray_icon.png")));
    _tray->setToolTip(QStringLiteral("岚蜥 Velquin"));
    _tray->setContextMenu(_menu.get());
    connect(_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click (Trigger) brings the window up; other activations, such as
                // the context click, are left to the menu.
                if (reason == QSystemTrayIcon::Trigger)
                    _show();
            });
    _tray->show();
}

void TrayService::_noTray()
{
    // Rechecks at timeout, since the icon, a quit or a shown window may have come during the wait.
    if (_tray || _quitting || !_window || _window->isVisible())
        return;
    logLine(QStringLiteral("Tray"), QStringLiteral("no tray to hide in; showing the window"));
    _show();
}

void TrayService::_show()
{
    if (!_window)
        return;
    // The minimized flag is cleared first, so the window is restored and not just marked shown
    // while minimized.
    if (_window->windowStates() & Qt::WindowMinimized)
        _window->setWindowStates(_window->windowStates() & ~Qt::WindowMinimized);
    _window->show();
    _window->raise();
    _window->requestActivate();
}

void TrayService::showNotice(const QString &title, const QString &text)
{
    // Both title and text are passed through withoutControls before showing; the log records the
    // cleaned text only.
    const QString shown = withoutControls(text);
    const bool tray = _tray != nullptr;
    logLine(QStringLiteral("Tray"),
            (tray ? QStringLiteral("notice: ") : QStringLiteral("notice (no tray): ")) + shown);
    if (tray)
        _tray->showMessage(withoutControls(title), shown, QSystemTrayIcon::Information);
}

void TrayService::onWindowClose()
{
    if (_window)
        _window->hide();
}

void TrayService::onTrayMenuItemClick(const QString &key)
{
    if (key == QLatin1String("show"))
        _show();
    else if (key == QLatin1String("quit"))
        quit();
}

QCoro::Task<> TrayService::quit()
{
    if (_quitting)
        co_return;
    // Set before any await, so a second quit from the menu or the control server returns at once.
    _quitting = true;
    // onQuit may destroy this object while suspended; the members are touched only if it still
    // exists.
    QPointer<TrayService> self(this);
    if (onQuit)
        co_await onQuit();
    if (self) {
        _tray.reset();
        _menu.reset();
    }
    // The loop is told to exit even when this object is gone.
    QCoreApplication::exit(0);
}

bool TrayService::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _window && event->type() == QEvent::Close) {
        // Ignoring the event and returning true keeps the window from closing; it is hidden
        // instead.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
