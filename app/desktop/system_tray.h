#pragma once

#include "util/timing.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWindow;
class TrayPresence;

// The tray icon with its menu, and the window's close button turned into
// hiding from construction on. Owns the tray icon and its menu, made by
// init() once presence says the desktop has a tray (at once, or when a panel
// starts later); the window and the presence are only watched. A window left
// hidden (a start at log-in) with no tray after trayWait is shown, since
// nothing else would let the user reach the app.
class TrayService : public QObject {
    Q_OBJECT
public:
    // No presence: a desktop without a tray.
    explicit TrayService(QWindow *window, TrayPresence *presence = nullptr,
                         std::chrono::milliseconds trayWait = Timing{}.trayWait,
                         QObject *parent = nullptr);
    ~TrayService() override;

    // Runs before the process exits from the tray menu or at the system's request.
    std::function<QCoro::Task<>()> onQuit;

    void init();
    // The icon is in a tray.
    bool hasIcon() const { return _tray != nullptr; }
    void _show();
    // A system notification from the tray icon; logged either way, since
    // without a tray host there is nothing to show it.
    void showNotice(const QString &title, const QString &text);
    void onWindowClose();
    void onTrayMenuItemClick(const QString &key);

    // Runs onQuit, removes the tray icon and exits the event loop with 0. Runs once.
    QCoro::Task<> quit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _makeIcon();
    void _noTray();

    QPointer<QWindow> _window;
    QPointer<TrayPresence> _presence;
    QTimer _trayWait;
    std::unique_ptr<QMenu> _menu;
    std::unique_ptr<QSystemTrayIcon> _tray;
    bool _quitting = false;
};
