#pragma once

// Which traffic the running engine host carries, and so what the kill switch
// can hold back: nothing (no engine installed), the applications that follow
// the desktop's proxy settings, or the whole machine.
enum class TrafficScope {
    none,
    proxyAware,
    wholeMachine,
};
