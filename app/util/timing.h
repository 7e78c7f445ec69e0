#pragma once

#include <chrono>

// Every period and time limit of the client in one place, with the values the
// product uses; whoever waits or limits reads its field here, and defaults
// elsewhere are read from a default Timing, never written again. Tests build
// a Timing with the same proportions scaled down.
struct Timing {
    using ms = std::chrono::milliseconds;

    // While connected: the elapsed-time ticker and the health watchdog.
    ms elapsedTick{1000};
    ms watchdogPeriod{15000};
    // Statistics count as flowing while the last event is younger than this;
    // a longer gap restarts the staleness clock.
    ms statsFlowing{10000};
    // The upstream counts as dead when no probe succeeded for longer than this.
    ms staleProbes{45000};
    // Automatic reconnects to the same node before giving up.
    int maxAutoReconnects = 3;
    // An engine that accepts start but never reports is stopped after this.
    ms connectAttempt{30000};

    // The node catalogue is fetched again at most once per this period.
    ms nodesRefreshGuard{10000};
    // One TCP connect attempt of a latency probe.
    ms probeAttempt{3000};

    // Auto-connect at launch polls for ready settings and nodes.
    ms autoConnectPoll{400};
    int autoConnectPolls = 30;
    // The login-validity check and the refresh of the nodes page and the
    // devices screen while shown.
    ms validityCheck{15000};
    ms pageRefresh{15000};
    ms toast{3000};
    // A change of the light or dark appearance fades the colours over this.
    ms themeChange{200};
    // The mobile shell's direction of travel returns to rest this long after
    // the last move between tabs.
    ms tabDirectionReset{260};

    // Whole-exchange limits of backend requests.
    ms request{15000};
    ms nodesFetch{10000};
    ms versionCheck{8000};
    ms backendDisconnect{5000};
    // The look-up of the backend's addresses at the user's connect.
    ms backendLookup{3000};
    // The engine stop at exit.
    ms engineStopAtExit{3000};
    // A second instance's signal to the first, and how long either waits
    // for the other's line of their exchange.
    ms instanceSignal{1000};
    ms instanceAnswer{3000};
    // A start in the tray with no tray to show its icon shows the window
    // after this, unless a tray has come by then.
    ms trayWait{10000};
    // One request to the system's keychain.
    ms keychainJob{5000};
};
