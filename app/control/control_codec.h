#pragma once

#include "l10n/app_text.h"
#include "state/connection_state.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <optional>

// What the command line asks of the running instance and what it answers:
// one line of JSON each way over the control socket. Both sides parse what
// they read as hostile; every line written is free of control characters
// (escaped inside the JSON texts), so it can go to a terminal as it is.

enum class ControlCommand { status, connect, disconnect, quit };

struct ControlRequest {
    ControlCommand command = ControlCommand::status;
    // Connect only: the node code to select first; none keeps the selection.
    std::optional<QString> node;

    bool operator==(const ControlRequest &) const = default;
};

// The longest request line and reply line, newline included; longer ones are
// refused without being read to their end. Replies carry node names and
// messages from the backend.
inline constexpr qsizetype maxRequestLine = 1024;
inline constexpr qsizetype maxReplyLine = 64 * 1024;
// The longest node code a request may carry.
inline constexpr qsizetype maxNodeCode = 64;

// The command of a name as requests carry it ("status", "connect", ...).
std::optional<ControlCommand> controlCommandNamed(const QString &name);

// A node code a request may carry: 1 to maxNodeCode characters, none of
// them a control character.
bool isNodeCode(const QString &code);

// One line: a JSON object and a newline.
QByteArray encodeRequest(const ControlRequest &request);
// A request line without its newline. Nothing unless it is an object with a
// known "command", for connect an optional "node" code, and no other key.
std::optional<ControlRequest> parseRequest(QByteArrayView line);

enum class ControlResult {
    ok,
    // The request was not understood.
    badRequest,
    // No node in the catalogue has the code asked for.
    unknownNode,
    // Nobody is signed in, or the stored sign-in is still being read.
    signedOut,
    // The command ran and did not succeed; the message says why.
    failed,
};

// A node as a reply names it.
struct ControlNode {
    QString code;
    QString nameZh;
    QString nameEn;

    bool operator==(const ControlNode &) const = default;
};

// The outcome of a command and the connection as it stands after it, in the
// language the instance shows.
struct ControlReply {
    ControlResult result = ControlResult::ok;
    AppLang lang = AppLang::zh;
    bool signedIn = false;
    VpnPhase phase = VpnPhase::off;
    // The node the connection uses or would use now; none while the
    // catalogue has no node.
    std::optional<ControlNode> node;
    bool smartSelect = false;
    std::chrono::seconds elapsed{0};
    std::optional<qint64> latencyMs;
    // Why the command failed, or the notice the connect page shows.
    std::optional<QString> message;

    bool operator==(const ControlReply &) const = default;
};

QByteArray encodeReply(const ControlReply &reply);
// A reply line without its newline. Missing or null keys take the defaults
// above; a value of the wrong type, an unknown name or anything but an
// object yields nothing.
std::optional<ControlReply> parseReply(QByteArrayView line);
