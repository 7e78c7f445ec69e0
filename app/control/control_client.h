#pragma once

#include "control/control_codec.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// What came back from asking the running instance: its reply, or why there
// is none.
struct ControlAnswer {
    enum class Failure {
        none,
        // No folder, no socket, or nobody listening on it.
        noInstance,
        // The folder is not this user's alone; nothing was sent.
        unsafeFolder,
        // The connection broke, the reply was not one, or it came too late;
        // after quit also when the instance did not end in time.
        noAnswer,
    };

    Failure failure = Failure::none;
    std::optional<ControlReply> reply;
};

struct ControlLimits {
    using ms = std::chrono::milliseconds;
    // How long the reply may take: connect and disconnect wait for the
    // engine, status and quit only for the instance.
    ms slowReply{45000};
    ms quickReply{5000};
    // How long a quitting instance may take to end after its reply.
    ms quitting{10000};
};

// Sends one request to the instance listening in folder (made by
// controlFolder()), after checking that the folder is private to this user.
QCoro::Task<ControlAnswer> askInstance(QString folder, ControlRequest request,
                                       ControlLimits limits = {});
