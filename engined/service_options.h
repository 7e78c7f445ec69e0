#pragma once

#include <QString>
#include <QStringList>
#include <variant>

// The service's command line. Defaults are those of the installed service.
struct ServiceOptions {
    QString socketPath = QStringLiteral("/run/velquin/engine.sock");
    // Members may control the engine; empty: root only.
    QString group = QStringLiteral("velquin");
    // Where the firewall's note lives (a tmpfs, like the rules).
    QString stateDir = QStringLiteral("/run/velquin");
    QString engine = QStringLiteral("v2ray");
    // Run only inside a named network namespace (ip netns): for tests and the
    // development script, which must never capture the machine's traffic.
    bool namespaceOnly = false;
    // Remove every rule the service made and end, for the package's removal.
    bool releaseRules = false;
};

struct ServiceOptionsMessage {
    QString text;
    int exitCode = 0;
};

std::variant<ServiceOptions, ServiceOptionsMessage>
parseServiceOptions(const QStringList &arguments);
