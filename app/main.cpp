#include "bridge/log.h"
#include "control/control_channel.h"
#include "control/control_command.h"
#include "control/control_server.h"
#include "desktop/file_dialog_chooser.h"
#include "desktop/single_instance.h"
#include "desktop/system_tray.h"
#include "platform/app_lifecycle.h"
#include "platform/channels/channel_messenger.h"
#include "platform/deployment_settings.h"
#include "platform/desktop_url_opener.h"
#include "platform/engine/engine_host.h"
#include "platform/host_info.h"
#include "platform/keychain_secure_storage.h"
#include "platform/login_item.h"
#include "platform/network_reachability.h"
#include "platform/open_file_limit.h"
#include "platform/settings_preferences.h"
#include "platform/sleep_monitor.h"
#include "platform/system_appearance.h"
#include "platform/system_proxy.h"
#include "platform/tray_presence.h"
#include "services/token_store.h"
#include "startup/qml_preload.h"
#include "startup/startup_trace.h"
#include "state/app_providers.h"
#include "ui/shell/root_flow.h"
#include "ui/view_providers.h"
#include "velquin_app.h"

#include <QApplication>
#ifdef Q_OS_LINUX
#include "platform/linux/portal_file_chooser.h"
#endif
#include <QQuickWindow>
#include <QScreen>
#include <cstdio>

namespace {

quint16 instancePort()
{
    // Tests run their own instances beside a user's real one.
    bool ok = false;
    const uint port = qEnvironmentVariableIntValue("VELQUIN_INSTANCE_PORT", &ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : singleInstancePort;
}

void placeMainWindow(QQuickWindow *window)
{
    window->setMinimumSize(QSize(720, 560));
    window->resize(920, 640);
    if (const QScreen *screen = window->screen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->setPosition(frame.topLeft());
    }
    window->setTitle(QStringLiteral("岚蜥"));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // A control command talks to the running instance and ends: no window,
    // no tray, no single-instance signal.
    if (isControlCommandLine(arguments)) {
        QCoreApplication app(argc, argv);
        return execControlCommand();
    }

    // Latency probes of a large catalogue need many sockets.
    raiseOpenFileLimit();
    // The diagnostic log and the engine's messages take one path from the start.
    setLogSink(nullptr);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velquin"));
    QApplication::setOrganizationName(QStringLiteral("Velquin"));
    QApplication::setApplicationVersion(packageVersion());
    // Ties the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(desktopAppId());
    QApplication::setQuitOnLastWindowClosed(false);

    const DeploymentSettingsResult deployment =
        readDeploymentSettings([](const char *name) -> std::optional<QString> {
            if (!qEnvironmentVariableIsSet(name))
                return std::nullopt;
            return qEnvironmentVariable(name);
        });
    if (!deployment.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", deployment.error.toUtf8().constData());
        return 1;
    }

    const bool autostart = QApplication::arguments().contains(QStringLiteral("--autostart"));
    const Timing timing;

    // Catch the system's quit request from the start; it is acted on once the loop runs.
    AppLifecycle lifecycle;
    TrayService *tray = nullptr;
    const quint16 port = instancePort();
    const SingleInstance instance = ensureSingleInstance(
        &app,
        [&tray] {
            if (tray)
                tray->_show();
        },
        port, timing);
    if (instance.outcome == SingleInstance::Outcome::signalled)
        return 0;
    if (instance.outcome != SingleInstance::Outcome::first) {
        // Not ours: starting silently would leave the user with nothing.
        std::fprintf(stderr, "%s\n", portTakenMessage(instance, port).toUtf8().constData());
        logLine(QStringLiteral("Instance"), portTakenLogLine(instance, port));
        return 1;
    }
    SettingsPreferences preferences;
    // The window compiles while the platform and the holders are set up below.
    std::unique_ptr<QQmlApplicationEngine> qml =
        startCompilingWindow(TokenStore::knownSignedOut(&preferences));
    ChannelMessenger messenger;
    // Outlives the engine host, which puts the desktop's settings back as it goes.
    const std::unique_ptr<SystemProxy> systemProxy = makeSystemProxy();
    const EngineHost engine = makeEngineHost(&messenger, systemProxy.get());
    KeychainSecureStorage secureStorage(QStringLiteral("Velquin"), timing.keychainJob);
    const auto loginItem =
        makeSystemLoginItem(QApplication::applicationName(), QApplication::applicationDirPath());
    DesktopUrlOpener urlOpener;
#ifdef Q_OS_LINUX
    PortalFileChooser fileChooser(QDBusConnection::sessionBus(),
                                  std::make_unique<FileDialogChooser>());
#else
    FileDialogChooser fileChooser;
#endif
    const auto systemAppearance = makeSystemAppearance();
    const auto sleepMonitor = makeSleepMonitor();
    const auto networkReachability = makeNetworkReachability();
    Platform platform;
    platform.messenger = &messenger;
    platform.secureStorage = &secureStorage;
    platform.preferences = &preferences;
    platform.urlOpener = &urlOpener;
    platform.fileChooser = &fileChooser;
    platform.loginItem = loginItem.get();
    platform.systemAppearance = systemAppearance.get();
    platform.sleepMonitor = sleepMonitor.get();
    platform.networkReachability = networkReachability.get();
    platform.packageVersion = packageVersion();
    platform.hostName = localHostName();
    platform.apiBaseUrl = deployment.settings.apiBaseUrl;
    platform.webBaseUrl = deployment.settings.webBaseUrl;
    platform.timing = timing;
    platform.trafficScope = engine.scope;
    Providers providers(platform);

    VelquinApp root(&providers, std::move(qml));
    QQuickWindow *window = root.window();
    if (!window)
        return 1;
    const auto trayPresence = makeTrayPresence();
    TrayService trayService(window, trayPresence.get(), timing.trayWait);
    tray = &trayService;

    placeMainWindow(window);
    traceFirstFrame(window);
    // The first real screen: anything after the splash.
    RootFlow *flow = root.views()->rootFlow();
    traceFrame(window, "first-screen", [flow] { return flow->screen() != RootScreen::splash; });
    // The sign-in screen's hero, card and caption follow its first frame.
    traceFrame(window, "sign-in-complete", [window] {
        const auto *content = window->findChild<QObject *>(QStringLiteral("authContent"));
        return content && content->property("item").value<QObject *>();
    });
    if (autostart) {
        window->hide();
        logLine(QStringLiteral("AutoStart"),
                QStringLiteral("launched by --autostart; hiding to tray"));
    } else {
        window->show();
    }

    root.setUp(&trayService, &lifecycle);
    ControlServer control(&providers);
    QObject::connect(&control, &ControlServer::quitRequested, &trayService,
                     [&trayService] { trayService.quit(); });
    control.listen(controlFolder());
    return QApplication::exec();
}
