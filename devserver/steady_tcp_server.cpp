/*
 * Accepts connections like QTcpServer but watches the process's file descriptors. When one is
 * accepted while descriptors are low, or when accepting fails, it stops accepting and rechecks on
 * a single-shot timer. It resumes with the original pending limit once descriptors are no longer
 * low.
 */
#include "steady_tcp_server.h"

#include "console.h"
#include "descriptors.h"

#include <QTcpSocket>
#include <unistd.h>

SteadyTcpServer::SteadyTcpServer(QObject *parent)
    : QTcpServer(parent)
    , _pendingLimit(maxPendingConnections())
{
    _retryTimer.setSingleShot(true);
    _retryTimer.setInterval(retryPeriod);
    connect(&_retryTimer, &QTimer::timeout, this, &SteadyTcpServer::_retry);
    connect(this, &QTcpServer::acceptError, this, &SteadyTcpServer::_pause);
}

void SteadyTcpServer::prepare(QTcpSocket *) {}

void SteadyTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    // The descriptor is closed here so that one the socket could not take is not left open.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        return;
    }
    // prepare runs before the socket is queued, so a subclass's setup is in place before the
    // socket can be taken from the pending queue.
    prepare(socket);
    addPendingConnection(socket);
    if (descriptorsRunningLow()) {
        consoleLine(QStringLiteral("running out of file descriptors: port %1 accepts no more "
                                   "connections for now")
                        .arg(serverPort()));
        _pause();
    }
}

void SteadyTcpServer::_pause()
{
    // No pending room also ends Qt's accept loop at once; pausing alone
    // would let it take every queued connection first.
    setMaxPendingConnections(0);
    pauseAccepting();
    _retryTimer.start();
}

void SteadyTcpServer::_retry()
{
    if (descriptorsRunningLow()) {
        // While descriptors are still low, another check follows after retryPeriod, and new
        // connections wait in the listen queue.
        _retryTimer.start();
        return;
    }
    setMaxPendingConnections(_pendingLimit);
    resumeAccepting();
}
