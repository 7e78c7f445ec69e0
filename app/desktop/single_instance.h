#pragma once

#include "util/timing.h"

#include <QObject>
#include <QString>
#include <functional>

// The fixed single-instance endpoint on 127.0.0.1, shared by every user of
// the machine.
inline constexpr quint16 singleInstancePort = 47654;

// What the endpoint said about this process.
struct SingleInstance {
    enum class Outcome {
        // This process is the first and now holds the endpoint.
        first,
        // This user's instance runs and was asked to come to the front.
        signalled,
        // Another user's instance holds the endpoint.
        otherUser,
        // Something that is not an instance of the app holds the port.
        otherProgram,
    };
    Outcome outcome = Outcome::first;
    // The user of the instance, for otherUser.
    uint user = 0;
};

// Binds the endpoint; when that works this process is the first, and every
// later connection that proves to come from a second instance of the app
// calls onSignal. The server lives as long as owner, and greets each
// connection with the app's name and its user; a connection that does not
// answer with a request to come to the front within limits.instanceAnswer is
// closed and changes nothing.
//
// When the port is taken, what answers must greet as an instance of the
// app: the connection takes at most limits.instanceSignal, the greeting at
// most limits.instanceAnswer. Only an instance of this user is asked to
// come to the front. Blocks while it waits: it runs before the event loop.
SingleInstance ensureSingleInstance(QObject *owner, std::function<void()> onSignal,
                                    quint16 port = singleInstancePort,
                                    const Timing &limits = Timing{});

// Why a process that found the port taken cannot start, for standard error
// (in the language every run starts in) and for the log.
QString portTakenMessage(const SingleInstance &instance, quint16 port);
QString portTakenLogLine(const SingleInstance &instance, quint16 port);
