/*
 * Locates the control socket and, as coroutines bounded by a deadline, reads one capped line from
 * a QLocalSocket or waits for its peer to close. Both loops first take what is already available,
 * then sleep on a short-lived SocketEvent until the socket has data, disconnects or fails, or the
 * remaining time runs out. A QPointer detects the socket being destroyed during that wait.
 */
#include "control/control_channel.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace {

// Wakes a wait on the first of several signals of a socket.
class SocketEvent : public QObject {
    Q_OBJECT
public:
    // Each loop pass builds a fresh one on the stack, so its connections last for a single wait.
    explicit SocketEvent(QLocalSocket *socket)
    {
        connect(socket, &QLocalSocket::readyRead, this, &SocketEvent::happened);
        connect(socket, &QLocalSocket::disconnected, this, &SocketEvent::happened);
        connect(socket, &QLocalSocket::errorOccurred, this, &SocketEvent::happened);
    }

signals:
    void happened();
};

std::chrono::milliseconds left(const QDeadlineTimer &deadline)
{
    return std::chrono::milliseconds(deadline.remainingTime());
}

} // namespace

QString controlFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // With no runtime location the folder is empty, which askInstance reports as no instance.
    if (runtime.isEmpty())
        return {};
    return QDir(runtime).filePath(QStringLiteral("velquin"));
}

QString controlSocketPath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("control"));
}

QCoro::Task<std::optional<QByteArray>> readControlLine(QLocalSocket *socket, qsizetype cap,
                                                       std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    QPointer<QLocalSocket> alive(socket);
    QByteArray line;
    while (true) {
        // Reading at most cap minus what is held keeps the buffer within cap: with cap 8 and 5
        // bytes held, at most 3 more are read.
        line += socket->read(cap - line.size());
        const qsizetype end = line.indexOf('\n');
        if (end >= 0)
            co_return line.left(end);
        // A full buffer with no newline is returned whole; the parsers refuse any line of cap
        // bytes or more.
        if (line.size() >= cap)
            co_return line;
        // Checked only after the buffered bytes were read, so a peer that sent its line and then
        // closed still has it returned.
        if (socket->state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            co_return std::nullopt;
        SocketEvent event(socket);
        // The wait ends on a signal or on timeout; the loop then checks again, and an expired
        // deadline gives nullopt unless a newline arrived.
        co_await qCoro(&event, &SocketEvent::happened, left(deadline));
        // The socket was deleted during the wait, so it must not be touched again.
        if (!alive)
            co_return std::nullopt;
    }
}

QCoro::Task<bool> waitForClose(QLocalSocket *socket, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit, Qt::PreciseTimer);
    QPointer<QLocalSocket> alive(socket);
    while (alive && socket->state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        // Whatever the peer still sends is drained and dropped, so the next wait is for a fresh
        // event.
        socket->readAll();
        SocketEvent event(socket);
        co_await qCoro(&event, &SocketEvent::happened, left(deadline));
    }
    // A destroyed socket counts as closed.
    co_return !alive || socket->state() != QLocalSocket::ConnectedState;
}

#include "control_channel.moc"
