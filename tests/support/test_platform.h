#pragma once

#include "in_memory_preferences.h"
#include "in_memory_secure_storage.h"
#include "platform/channels/channel_messenger.h"
#include "platform/platform.h"
#include "recording_login_item.h"
#include "recording_url_opener.h"

#include <QString>

// Stand-ins for everything the system provides, and the Platform over them
// that a test's Providers is built from: an in-memory keychain and
// preferences, a recording login item and URL opener, and the engine's
// channels (served by nobody until the test puts an engine there). Adjust platform before
// building Providers; the fakes must outlive them.
struct TestPlatform {
    ChannelMessenger messenger;
    InMemorySecureStorage storage;
    InMemoryPreferences preferences;
    RecordingLoginItem loginItem;
    RecordingUrlOpener urlOpener;
    Platform platform;

    TestPlatform();
    TestPlatform(const TestPlatform &) = delete;
    TestPlatform &operator=(const TestPlatform &) = delete;

    // Stores the tokens an earlier sign-in left; an empty text stores nothing.
    void signIn(const QString &access, const QString &refresh = {});
};
