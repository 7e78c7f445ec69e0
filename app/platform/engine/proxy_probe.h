#pragma once

#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>

// One HTTP request for url through the engine's HTTP inbound on a loopback
// port, timed from the start of the connection to the first byte of the
// answer. Yields the whole milliseconds (at least 1) when the answer is a
// 2xx status line, nothing when the request fails, the answer is anything
// else or the limit passes. Every probe is a fresh connection with
// "Connection: close", so it measures the whole way through the tunnel.
// Reads at most a status line's worth of the answer.
QCoro::Task<std::optional<qint64>> probeThroughProxy(quint16 proxyPort, QUrl url,
                                                     std::chrono::milliseconds limit);
