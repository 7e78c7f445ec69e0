#pragma once

#include "in_memory_preferences.h"
#include "in_memory_secure_storage.h"
#include "manual_network_reachability.h"
#include "manual_sleep_monitor.h"
#include "platform/channels/channel_messenger.h"
#include "platform/platform.h"
#include "recording_login_item.h"
#include "recording_url_opener.h"

#include <QString>

// Stand-ins for everything the system provides, and the Platform over them
// that a test's Providers is built from: an in-memory keychain and
// preferences, a recording login item and URL opener, sleep and a network
// the test switches (awake, with a network, at first), and the engine's
// channels (served by nobody until the test puts an engine there). Adjust
// platform before building Providers; the fakes must outlive them.
struct TestPlatform {
    ChannelMessenger messenger;
    InMemorySecureStorage storage;
    InMemoryPreferences preferences;
    RecordingLoginItem loginItem;
    RecordingUrlOpener urlOpener;
    ManualSleepMonitor sleep;
    ManualNetworkReachability network;
    Platform platform;

    TestPlatform();
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    // Stores the tokens an earlier sign-in left; an empty text stores nothing.
    void signIn(const QString &access, const QString &refresh = {});
};
