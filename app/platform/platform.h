#pragma once

class ChannelMessenger;

// What the application is given by the system it runs on. Production fills it
// from the real platform; each test fills it with its own fakes. The bundle
// owns nothing: whoever builds it keeps the parts alive longer than the
// Providers that use them.
struct Platform {
    // The channels to the native VPN engine.
    ChannelMessenger *messenger = nullptr;
};
