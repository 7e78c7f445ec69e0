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

// How long one connect attempt may take, and the clock that times it. Both
// outlive every probe started with them.
struct ProbeSetup {
    std::chrono::milliseconds attemptLimit = Timing().probeAttempt;
    const Clock *clock = &Clock::system();
};

// Times a TCP connect (name resolution included) to host:port in two attempts
// one after the other, and yields the smaller time in whole milliseconds.
// Failed attempts, and attempts that measured 0 ms, do not count; with none
// left the result is 0. An empty host or a port outside 1..65535 yields 0
// without touching the network. Never throws; nothing is sent or read.
QCoro::Task<qint64> probeLatency(QString host, qint64 port, ProbeSetup setup = {});

// Probes every target at once and maps each uuid to its result (for a
// repeated uuid the later target wins). Ends when the slowest probe ends:
// about two attempt limits at most, however many targets.
QCoro::Task<QHash<QString, qint64>> probeAll(QList<ProbeTarget> targets, ProbeSetup setup = {});
