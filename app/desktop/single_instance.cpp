#include "desktop/single_instance.h"

#include "l10n/app_text.h"

#include <QCoroAbstractSocket>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <optional>
#include <unistd.h>

using namespace std::chrono;

namespace {

// The first's greeting and the second's request; neither side reads more
// than one short line.
const QByteArray greetingPrefix = QByteArrayLiteral("velquin-instance ");
const QByteArray showRequest = QByteArrayLiteral("show\n");
// Lines are read with readLine(maxLine + 1) because Qt counts the terminating null in the size, so
// at most 64 bytes come back.
constexpr qint64 maxLine = 64;

milliseconds left(const QDeadlineTimer &deadline)
{
    return milliseconds(deadline.remainingTime());
}

// The user a greeting names; nothing when it is no greeting of the app.
std::optional<uint> greetedUser(const QByteArray &line)
{
    if (!line.startsWith(greetingPrefix) || !line.endsWith('\n'))
        return std::nullopt;
    // For "velquin-instance 1000\n" this leaves "1000"; the cut newline was checked just above.
    const QByteArray digits = line.sliced(greetingPrefix.size()).chopped(1);
    // A uint has at most 10 decimal digits; a 10-digit value past its range, such as 9999999999,
    // still fails toUInt, so ok is checked too.
    if (digits.isEmpty() || digits.size() > 10 ||
        !std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const uint user = digits.toUInt(&ok);
    return ok ? std::optional(user) : std::nullopt;
}

// One line of at most maxLine bytes, blocking until the deadline.
QByteArray readLineBlocking(QTcpSocket &socket, const QDeadlineTimer &deadline)
{
    // Stops waiting once a whole line is in, once 64 bytes have come without a newline, when the
    // peer drops, or when time runs out.
    while (!socket.canReadLine() && socket.bytesAvailable() < maxLine &&
           socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        socket.waitForReadyRead(int(deadline.remainingTime()));
    // No full line gives an empty array, which greetedUser rejects, so the caller treats silence
    // like a foreign program.
    return socket.canReadLine() ? socket.readLine(maxLine + 1) : QByteArray();
}

// The first instance's side of one connection.
QCoro::Task<> answerPeer(QTcpSocket *peer, std::function<void()> onSignal, milliseconds limit)
{
    // The socket belongs to the server and may be deleted while this coroutine is suspended; every
    // use after a wait checks alive first.
    QPointer<QTcpSocket> alive(peer);
    peer->write(greetingPrefix + QByteArray::number(::geteuid()) + '\n');
    const QDeadlineTimer deadline(limit);
    // Same stop rules as readLineBlocking, but each wait suspends instead of blocking, so other
    // peers and the UI keep running.
    while (alive && !peer->canReadLine() && peer->bytesAvailable() < maxLine &&
           peer->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
        co_await qCoro(peer).waitForReadyRead(left(deadline));
    if (!alive)
        co_return;
    // Anything else that connects (a port scan, a browser) brings nothing up.
    const bool asked = peer->canReadLine() && peer->readLine(maxLine + 1) == showRequest;
    // The connection is closed and queued for deletion before onSignal runs, whether or not the
    // peer asked.
    peer->abort();
    peer->deleteLater();
    if (asked)
        onSignal();
}

} // namespace

SingleInstance ensureSingleInstance(QObject *owner, std::function<void()> onSignal, quint16 port,
                                    const Timing &limits)
{
    auto *server = new QTcpServer(owner);
    if (server->listen(QHostAddress::LocalHost, port)) {
        QObject::connect(server, &QTcpServer::newConnection, server,
                         [server, onSignal = std::move(onSignal), limit = limits.instanceAnswer] {
                             // Drains every pending connection, since one newConnection signal may
                             // stand for several; each gets its own answerPeer task, which is not
                             // awaited.
                             while (QTcpSocket *peer = server->nextPendingConnection())
                                 answerPeer(peer, onSignal, limit);
                         });
        return {};
    }
    // The listen failed, so something already holds the port; from here on this process acts as
    // the second side.
    delete server;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // No connection within instanceSignal means the holder is not an answering instance.
    if (!socket.waitForConnected(int(limits.instanceSignal.count())))
        return {SingleInstance::Outcome::otherProgram};
    const auto user = greetedUser(readLineBlocking(socket, QDeadlineTimer(limits.instanceAnswer)));
    if (!user)
        return {SingleInstance::Outcome::otherProgram};
    // Compares the greeted uid with this process's effective uid; a mismatch is reported with the
    // other uid and nothing is sent.
    if (*user != uint(::geteuid()))
        return {SingleInstance::Outcome::otherUser, *user};
    socket.write(showRequest);
    // Waits for the request to leave before disconnecting, because the process exits right after.
    socket.waitForBytesWritten(int(limits.instanceSignal.count()));
    socket.disconnectFromHost();
    return {SingleInstance::Outcome::signalled};
}

QString portTakenMessage(const SingleInstance &instance, quint16 port)
{
    // Always the Chinese table, so pick below returns the first text of each pair.
    const AppText &text = AppText::of(AppLang::zh);
    const QString number = QString::number(port);
    if (instance.outcome == SingleInstance::Outcome::otherUser)
        return text
            .pick(QStringLiteral("岚蜥无法启动：另一位用户（uid %1）的岚蜥正在运行，"
                                 "占用了本机端口 %2"),
                  QStringLiteral("Velquin cannot start: another user's Velquin (uid %1) is "
                                 "running and holds local port %2"))
            .arg(QString::number(instance.user), number);
    return text
        .pick(QStringLiteral("岚蜥无法启动：本机端口 %1 已被其他程序占用"),
              QStringLiteral("Velquin cannot start: local port %1 is taken by another program"))
        .arg(number);
}

// The log line stays in English and names the address and port for either failure outcome.
QString portTakenLogLine(const SingleInstance &instance, quint16 port)
{
    if (instance.outcome == SingleInstance::Outcome::otherUser)
        return QStringLiteral("127.0.0.1:%1 is held by the instance of user %2; exiting")
            .arg(QString::number(port), QString::number(instance.user));
    return QStringLiteral("127.0.0.1:%1 is taken by another program; exiting")
        .arg(QString::number(port));
}
