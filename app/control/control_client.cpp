/*
 * askInstance turns each outcome into a Failure. An empty or missing folder, or no listener, gives
 * noInstance, and a folder failing the privacy check gives unsafeFolder before any connect is
 * tried. Otherwise it writes the encoded request, reads one reply line within a limit chosen by
 * the command, and parses it. An accepted quit additionally waits for the instance to close the
 * connection.
 */
#include "control/control_client.h"

#include "control/control_channel.h"
#include "platform/private_folder.h"

#include <QCoroSignal>
#include <QLocalSocket>

QCoro::Task<ControlAnswer> askInstance(QString folder, ControlRequest request, ControlLimits limits)
{
    using Failure = ControlAnswer::Failure;
    if (folder.isEmpty())
        co_return ControlAnswer{Failure::noInstance, std::nullopt};
    // Only a trusted folder goes on; missing means no instance has made it, while the other cases
    // mean a folder exists but is not private.
    switch (checkPrivateFolder(folder)) {
    case FolderTrust::trusted:
        break;
    case FolderTrust::missing:
        co_return ControlAnswer{Failure::noInstance, std::nullopt};
    case FolderTrust::notAFolder:
    case FolderTrust::wrongOwner:
    case FolderTrust::wrongMode:
        co_return ControlAnswer{Failure::unsafeFolder, std::nullopt};
    }

    QLocalSocket socket;
    // A local connect is settled at once: a missing socket or nobody
    // listening leaves the socket unconnected.
    socket.connectToServer(controlSocketPath(folder));
    // If the connect is still pending, it waits at most quickReply for a state change; the check
    // below decides either way.
    if (socket.state() == QLocalSocket::ConnectingState)
        co_await qCoro(&socket, &QLocalSocket::stateChanged, limits.quickReply);
    if (socket.state() != QLocalSocket::ConnectedState)
        co_return ControlAnswer{Failure::noInstance, std::nullopt};

    socket.write(encodeRequest(request));
    // Connect and disconnect get slowReply (45 s by default), status and quit get quickReply (5
    // s).
    const bool slow =
        request.command == ControlCommand::connect || request.command == ControlCommand::disconnect;
    const auto line = co_await readControlLine(&socket, maxReplyLine,
                                               slow ? limits.slowReply : limits.quickReply);
    // No line, an unterminated line of cap length and a malformed line all end as noAnswer.
    const auto reply = line ? parseReply(*line) : std::nullopt;
    if (!reply)
        co_return ControlAnswer{Failure::noAnswer, std::nullopt};
    // Any command other than quit, and a quit that was refused, returns its reply at once.
    if (request.command != ControlCommand::quit || reply->result != ControlResult::ok)
        co_return ControlAnswer{Failure::none, reply};
    // Quit is done when the instance has ended, which closes the connection.
    const bool ended = co_await waitForClose(&socket, limits.quitting);
    // The reply is kept even on timeout, so the caller sees that the instance accepted the quit.
    co_return ControlAnswer{ended ? Failure::none : Failure::noAnswer, reply};
}
