#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <functional>
#include <memory>

class AppLifecycle;
class Providers;

class TrayService;
class ViewProviders;

// The root view: the main window with its QML content over this run's
// Providers, and the orderly exit, which stops the engine first.
class VelquinApp : public QObject {
    Q_OBJECT
public:
    // Loads the window into the given engine, or into one of its own.
    explicit VelquinApp(Providers *providers,
                        std::unique_ptr<QQmlApplicationEngine> engine = nullptr,
                        QObject *parent = nullptr);
    ~VelquinApp() override;

    // The main window, created hidden; null when the QML failed to load.
    QQuickWindow *window() const { return _window; }
    // The root object the window was given.
    ViewProviders *views() const { return _views.get(); }

    // Installs the exit path: the tray's quit entry and the system's request
    // to quit both stop the engine, then exit with 0.
    void setUp(TrayService *tray, AppLifecycle *lifecycle);

    // Asks the engine to stop and waits at most Timing::engineStopAtExit;
    // never fails.
    QCoro::Task<> _teardownVpn();

private:
    // Runs work once the shown window has drawn a screen after the splash,
    // or at once when the window is hidden.
    void _afterFirstScreen(const std::function<void()> &work);
    // After the shown window's first frame: compiles the sign-in screen's
    // content when that screen came first, and registers the fonts.
    void _afterFirstFrame(bool signInFirst);
    // Runs work once, from the event loop, after the first frame for which
    // shown() holds.
    void _afterFrame(const std::function<bool()> &shown, const std::function<void()> &work);
    // The tray's notices of what happens while the window is hidden.
    void _watchWhileHidden(TrayService *tray);

    Providers *_providers;
    std::unique_ptr<ViewProviders> _views;
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QPointer<QQuickWindow> _window;
};
