#pragma once

#include "platform/traffic_scope.h"
#include "util/clock.h"
#include "util/timing.h"

#include <QString>
#include <QUrl>

class ChannelMessenger;
class FileChooser;
class LoginItem;
class NetworkReachability;
class Preferences;
class SecureStorage;
class SleepMonitor;
class SystemAppearance;
class UrlOpener;

// What the application is given by the system it runs on. Production fills it
// from the real platform; each test fills it with its own fakes. The bundle
// owns nothing: whoever builds it keeps the parts alive longer than the
// Providers that use them.
struct Platform {
    // The channels to the native VPN engine.
    ChannelMessenger *messenger = nullptr;
    SecureStorage *secureStorage = nullptr;
    Preferences *preferences = nullptr;
    LoginItem *loginItem = nullptr;
    UrlOpener *urlOpener = nullptr;
    // Where a file the user saves goes; none saves nothing.
    FileChooser *fileChooser = nullptr;
    // Light or dark, as the system shows itself; none counts as light.
    SystemAppearance *systemAppearance = nullptr;
    // The system going to sleep and waking, and whether it has a network;
    // none means it never sleeps and always has one.
    SleepMonitor *sleepMonitor = nullptr;
    NetworkReachability *networkReachability = nullptr;
    // The package version ("1.2.3") and this computer's host name.
    QString packageVersion;
    QString hostName;
    // The backend's base URL and the web user centre's origin.
    QUrl apiBaseUrl;
    QUrl webBaseUrl;
    // What the engine host of this run carries.
    TrafficScope trafficScope = TrafficScope::none;
    // Every period and time limit, and the clock that measures them; tests
    // scale the first and move the second themselves.
    Timing timing;
    const Clock *clock = &Clock::system();
};
