#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// What the command line chose. Every field has the default a newcomer needs.
struct ServerOptions {
    quint16 port = 8787;
    QString dataDir;
    int deviceLimit = 3;
    int accessTtlSeconds = 900;
    int nodes = 12;
    bool shapeLatency = true;
    // Nodes as echo listeners handing out the simulated engine's
    // configuration, even when the engine is installed.
    bool echoNodes = false;

    bool operator==(const ServerOptions &) const = default;
};

// Help or a complaint about the arguments, and the exit code to go with it.
struct OptionsMessage {
    QString text;
    int exitCode = 0;

    bool operator==(const OptionsMessage &) const = default;
};

// Reads the arguments (the program name first). Yields the options, or the
// text to print when they are unusable or help was asked for.
std::variant<ServerOptions, OptionsMessage> parseServerOptions(const QStringList &arguments);
