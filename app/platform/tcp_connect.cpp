#include "platform/tcp_connect.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

QCoro::Task<bool> connectWithin(QTcpSocket *socket, QString host, quint16 port,
                                std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    socket->connectToHost(host, port);
    // A refusal or failed lookup brings the socket back to unconnected. The
    // wait may wake a little early (coarse timers), so the deadline decides.
    while (socket->state() != QAbstractSocket::ConnectedState &&
           socket->state() != QAbstractSocket::UnconnectedState) {
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left <= std::chrono::milliseconds::zero())
            break;
        co_await qCoro(socket, &QAbstractSocket::stateChanged, left);
    }
    if (socket->state() == QAbstractSocket::ConnectedState)
        co_return true;
    socket->abort();
    co_return false;
}
