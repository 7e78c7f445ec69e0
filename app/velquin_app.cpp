#include "velquin_app.h"

#include "bridge/vpn_bridge.h"
#include "desktop/hidden_notices.h"
#include "desktop/system_tray.h"
#include "platform/app_lifecycle.h"
#include "startup/qml_preload.h"
#include "state/app_providers.h"
#include "ui/controls/accessible_item_state.h"
#include "ui/controls/focus_return.h"
#include "ui/shell/root_flow.h"
#include "ui/shell/safe_area.h"
#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"
#include "util/deadline.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

VelquinApp::VelquinApp(Providers *providers, std::unique_ptr<QQmlApplicationEngine> engine,
                       QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _views(std::make_unique<ViewProviders>(providers))
    , _engine(engine ? std::move(engine) : makeQmlEngine())
{
    installAccessibleItemStates();
    // The stored sign-in is read while the window is built, so that the
    // splash shows only as long as the keychain takes beyond that.
    _providers->authProvider();
    // A start known to be signed out shows the sign-in in the first frame:
    // its compiling, begun at start, is waited for here.
    const bool signInFirst = !_providers->authProvider()->state().loading;
    if (signInFirst)
        waitForCompiledSignIn(_engine.get());
    _views->attachTo(_engine.get());
    _engine->setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(_views.get())}});
    _engine->load(QUrl(QStringLiteral("qrc:/Velquin/Shell/Main.qml")));
    if (!_engine->rootObjects().isEmpty())
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().constFirst());
    if (_window) {
        new FocusReturn(_window);
        new SafeAreaWatcher(_window, _views->layout());
        _afterFirstFrame(signInFirst);
    }
}

void VelquinApp::_afterFirstFrame(bool signInFirst)
{
    // Compiling beside the first frame would slow it: both threads then
    // fault in fresh memory at once.
    _afterFrame([] { return true; },
                [this, signInFirst] {
                    if (signInFirst)
                        startCompilingSignInContent(_engine.get());
                    _views->theme()->loadFonts();
                });
}

void VelquinApp::_afterFrame(const std::function<bool()> &shown, const std::function<void()> &work)
{
    // Queued, so that the work starts after the frame, not inside its swap;
    // once, even when several frames are out before it runs.
    auto *waiter = new QObject(this);
    auto done = std::make_shared<bool>(false);
    connect(
        _window, &QQuickWindow::frameSwapped, waiter,
        [waiter, done, shown, work] {
            if (*done || !shown())
                return;
            *done = true;
            waiter->deleteLater();
            work();
        },
        Qt::QueuedConnection);
}

VelquinApp::~VelquinApp() = default;

void VelquinApp::setUp(TrayService *tray, AppLifecycle *lifecycle)
{
    QPointer<VelquinApp> self(this);
    tray->onQuit = [self]() -> QCoro::Task<> {
        if (self)
            co_await self->_teardownVpn();
    };
    connect(lifecycle, &AppLifecycle::quitRequested, tray, [tray] { tray->quit(); });

    // The keychain's word on a start that showed the sign-in at once; the
    // tray icon and its menu; reading the settings, which applies the
    // login item and the kill switch (their view tells what did not take);
    // and the notices, which build the connection controller over every
    // holder it watches. A shown window gets the first frame of its first
    // real screen out before that work.
    _afterFirstScreen([this, tray] {
        _providers->authProvider()->confirmSignedOut();
        tray->init();
        _views->settings();
        if (_window)
            _watchWhileHidden(tray);
    });
    // A start in the tray draws no frame that the fonts could wait for.
    if (!_window || !_window->isVisible())
        _views->theme()->loadFonts();
    // The watchdog runs only while the window is shown; a start in the tray
    // (--autostart) is a start in the background.
    if (_window) {
        _providers->setForeground(_window->isVisible());
        connect(_window, &QWindow::visibleChanged, _providers, &Providers::setForeground);
    }
}

void VelquinApp::_afterFirstScreen(const std::function<void()> &work)
{
    if (!_window || !_window->isVisible()) {
        work();
        return;
    }
    _afterFrame([this] { return _views->rootFlow()->screen() != RootScreen::splash; }, work);
}

void VelquinApp::_watchWhileHidden(TrayService *tray)
{
    const auto seen = [](QWindow::Visibility v) {
        return v != QWindow::Hidden && v != QWindow::Minimized;
    };
    auto *notices =
        new HiddenNotices(_providers->connectionProvider(), _providers->authProvider(),
                          _providers->appTextProvider(), seen(_window->visibility()), this);
    connect(_window, &QWindow::visibilityChanged, notices,
            [notices, seen](QWindow::Visibility v) { notices->setWindowShown(seen(v)); });
    connect(notices, &HiddenNotices::notify, tray, &TrayService::showNotice);
    RootFlow *flow = _views->rootFlow();
    connect(flow, &RootFlow::forcedLogoutDialogChanged, notices, [flow, notices] {
        if (flow->forcedLogoutDialog())
            notices->sessionEnded();
    });
}

QCoro::Task<> VelquinApp::_teardownVpn()
{
    try {
        co_await withDeadline(_providers->vpnBridgeProvider()->stop(),
                              _providers->platform().timing.engineStopAtExit);
    } catch (...) {
        // The exit goes ahead whatever the engine answers.
    }
}
