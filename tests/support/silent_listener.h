#pragma once

#include <QTcpSocket>
#include <memory>
#include <vector>

// A loopback port whose listener is gone: connections are refused.
quint16 refusedPort();

// A loopback listener that never accepts and whose accept queue is full: the
// kernel drops further connection requests, so connecting to it never
// completes. port is 0 when the queue could not be filled.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    quint16 port = 0;

private:
    int _fd = -1;
    std::vector<std::unique_ptr<QTcpSocket>> _fillers;
};
