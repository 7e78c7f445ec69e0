#pragma once

#include "util/clock.h"
#include "util/timing.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// One node to time: where to connect and the node id its result is keyed by.
struct ProbeTarget {
    QString host;
    qint64 port = 0;
    QString uuid;

    bool operator==(const ProbeTarget &) const = default;
};

// How many probes run at once by default: a quarter of the open-file limit,
// so the rest of the client keeps descriptors to spare, and at least 8 and
// at most 512.
int defaultProbeWindow();

// How long one connect attempt may take, the clock that times it (it
// outlives every probe started with it), and how many probes run at once.
struct ProbeSetup {
    std::chrono::milliseconds attemptLimit = Timing().probeAttempt;
    const Clock *clock = &Clock::system();
    int window = defaultProbeWindow();
};

// Times a TCP connect (name resolution included) to host:port in two attempts
// one after the other, and yields the smaller time in whole milliseconds.
// Failed attempts, and attempts that measured 0 ms, do not count; with none
// left the result is 0. An empty host or a port outside 1..65535 yields 0
// without touching the network. Never throws; nothing is sent or read.
QCoro::Task<qint64> probeLatency(QString host, qint64 port, ProbeSetup setup = {});

// Probes every target, at most setup.window at a time (the next starts as
// soon as one ends), and maps each uuid to its result (for a repeated uuid the
// later target wins). Takes about two attempt limits per window's worth of
// unreachable targets at most.
QCoro::Task<QHash<QString, qint64>> probeAll(QList<ProbeTarget> targets, ProbeSetup setup = {});
