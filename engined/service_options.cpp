/*
 * Turns the service's command line into ServiceOptions, or into a message to print with an exit
 * code: 0 for help, and 2 for a parse error, a stray positional argument or an empty required
 * value. Each option's default and the default shown in its help text both come from a
 * default-constructed ServiceOptions, so help shows the value that parsing falls back to.
 */
#include "service_options.h"

#include <QCommandLineParser>

std::variant<ServiceOptions, ServiceOptionsMessage>
parseServiceOptions(const QStringList &arguments)
{
    ServiceOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velquin's engine service: runs the engine and the firewall for the whole "
                       "machine, controlled over a Unix socket."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption socket(QStringLiteral("socket"),
                                    QStringLiteral("The control socket (%1; ignored when the "
                                                   "system hands one over).")
                                        .arg(options.socketPath),
                                    QStringLiteral("path"), options.socketPath);
    const QCommandLineOption group(QStringLiteral("group"),
                                   QStringLiteral("The group allowed to control the engine (%1; "
                                                  "empty: root only).")
                                       .arg(options.group),
                                   QStringLiteral("name"), options.group);
    const QCommandLineOption stateDir(
        QStringLiteral("state-dir"),
        QStringLiteral("Where the firewall's state is noted (%1).").arg(options.stateDir),
        QStringLiteral("dir"), options.stateDir);
    const QCommandLineOption engine(QStringLiteral("engine"),
                                    QStringLiteral("The engine program (%1).").arg(options.engine),
                                    QStringLiteral("program"), options.engine);
    const QCommandLineOption namespaceOnly(
        QStringLiteral("namespace-only"),
        QStringLiteral("Run only inside a network namespace made with `ip netns add`, never in "
                       "the machine's own."));
    const QCommandLineOption releaseRules(
        QStringLiteral("release-rules"),
        QStringLiteral("Remove every firewall and routing rule the service made, and end."));
    parser.addOptions({socket, group, stateDir, engine, namespaceOnly, releaseRules});
    // An unknown option or a missing value prints the parser's error followed by the full help,
    // with exit code 2.
    if (!parser.parse(arguments))
        return ServiceOptionsMessage{parser.errorText() + QLatin1Char('\n') + parser.helpText(), 2};
    if (parser.isSet(help))
        return ServiceOptionsMessage{parser.helpText(), 0};
    // The service takes no positional arguments, and only the first stray one is named.
    if (!parser.positionalArguments().isEmpty())
        return ServiceOptionsMessage{
            QStringLiteral("unexpected argument: %1\n").arg(parser.positionalArguments().first()),
            2};
    options.socketPath = parser.value(socket);
    options.group = parser.value(group);
    options.stateDir = parser.value(stateDir);
    options.engine = parser.value(engine);
    options.namespaceOnly = parser.isSet(namespaceOnly);
    options.releaseRules = parser.isSet(releaseRules);
    // A value given as an empty string, as in --engine=, gets past the parser and is refused here.
    // group is not checked, because an empty group means root only.
    if (options.socketPath.isEmpty() || options.stateDir.isEmpty() || options.engine.isEmpty())
        return ServiceOptionsMessage{QStringLiteral("socket, state-dir and engine need a value\n"),
                                     2};
    return options;
}
