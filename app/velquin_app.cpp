#include "velquin_app.h"

#include "bridge/vpn_bridge.h"
#include "platform/app_lifecycle.h"
#include "state/app_providers.h"
#include "system_tray.h"
#include "util/deadline.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

VelquinApp::VelquinApp(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _engine(std::make_unique<QQmlApplicationEngine>())
{
    _engine->setInitialProperties({{QStringLiteral("providers"), QVariant::fromValue(providers)}});
    _engine->load(QUrl(QStringLiteral("qrc:/Velquin/qml/Main.qml")));
    if (!_engine->rootObjects().isEmpty())
        _window = qobject_cast<QQuickWindow *>(_engine->rootObjects().constFirst());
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

    // Reading the settings applies the login item and the kill switch. A shown
    // window gets its first frame out before that work.
    const auto applySettings = [this] { _providers->settingsProvider(); };
    if (_window && _window->isVisible())
        connect(_window, &QQuickWindow::frameSwapped, this, applySettings,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    else
        applySettings();
    // The watchdog runs only while the window is shown.
    if (_window) {
        connect(_window, &QWindow::visibleChanged, _providers, &Providers::setForeground);
    }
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
