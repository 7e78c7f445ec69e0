#pragma once

// The four user settings. Before the stored values are read they hold the
// defaults and loaded is false; loaded never returns to false.
struct AppSettings {
    bool autostart = true;
    bool autoConnect = false;
    bool smartRoute = true;
    bool killSwitch = true;
    bool loaded = false;

    bool operator==(const AppSettings &) const = default;
};
