#pragma once

#include "control/control_client.h"

#include <QString>
#include <QStringList>

class AppText;

// The command line's control of a running instance: velquin --status,
// --connect [NODE_CODE], --disconnect and --quit, each with --json for a
// machine-readable reply. It makes no window and never touches the
// single-instance port, so the running instance does not come to the front.
//
// Texts follow the instance's language; before any reply (no instance, a
// usage error) they take the language every run starts in.

// The documented exit codes.
enum class ControlExit {
    ok = 0,
    noInstance = 1,
    usage = 2,
    // The instance refused the command or it failed.
    refused = 3,
    // The control folder is not this user's alone.
    unsafeFolder = 4,
    // The instance did not answer properly or in time.
    noAnswer = 5,
};

// Whether the arguments (program name first) ask for a control command rather
// than the application: one of the commands or --json is among them.
bool isControlCommandLine(const QStringList &arguments);

struct ControlCommandLine {
    ControlRequest request;
    bool json = false;
    // Why the arguments are no valid command line; empty when they are one.
    QString problem;
};

ControlCommandLine parseControlCommandLine(const QStringList &arguments, const AppText &text);

// What a command prints and how it ends; each text ends with a newline
// unless it is empty. Nothing from outside is printed with its control
// characters.
struct ControlOutcome {
    ControlExit exit = ControlExit::ok;
    QString out;
    QString err;
};

ControlOutcome controlOutcome(const ControlCommandLine &command, const ControlAnswer &answer,
                              const QString &folder);

// Parses the arguments and asks the instance listening in folder.
QCoro::Task<ControlOutcome> runControlCommand(QStringList arguments, QString folder,
                                              ControlLimits limits = {});

// The entry for a control command line, under an existing QCoreApplication:
// runs it against the user's instance, prints, yields the exit code.
int execControlCommand();
