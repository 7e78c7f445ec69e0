/*
 * Turns the command-line arguments into ServerOptions or into a message with an exit code. Every
 * option is declared with its default, and QCommandLineParser parses them without exiting the
 * process. Each numeric value is then range-checked before the struct is filled. Help gives the
 * help text with exit code 0; unknown options or out-of-range numbers give text with exit code 2.
 */
#include "server_options.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// Non-numeric text, a number too large for int, or a value outside low..high inclusive all give
// nullopt. For example, "12" with 1..15 gives 12, while "16" or "x" gives nothing.
std::optional<int> boundedInt(const QString &text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::variant<ServerOptions, OptionsMessage> parseServerOptions(const QStringList &arguments)
{
    ServerOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in backend for Velquin. Listens on 127.0.0.1 only."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("HTTP port (8787; 0 picks a free one)."),
                                  QStringLiteral("PORT"), QStringLiteral("8787"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Data folder (~/.velquin-dev/)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption limit(QStringLiteral("device-limit"),
                                   QStringLiteral("Devices per account (3)."), QStringLiteral("N"),
                                   QStringLiteral("3"));
    const QCommandLineOption ttl(QStringLiteral("access-ttl"),
                                 QStringLiteral("Access token lifetime in seconds (900)."),
                                 QStringLiteral("SECONDS"), QStringLiteral("900"));
    const QCommandLineOption nodes(QStringLiteral("nodes"),
                                   QStringLiteral("Number of nodes in the catalogue (12)."),
                                   QStringLiteral("N"), QStringLiteral("12"));
    const QCommandLineOption plain(
        QStringLiteral("no-latency-shaping"),
        QStringLiteral("Serve every node on plain loopback without added delay."));
    const QCommandLineOption echo(
        QStringLiteral("echo-nodes"),
        QStringLiteral("Serve each node as a TCP echo listener and hand out the simulated "
                       "engine's configuration, even when v2ray is installed."));
    parser.addOptions({port, data, limit, ttl, nodes, plain, echo});

    // parse() leaves printing and exiting to the caller, which receives the parser's error and the
    // help text together with exit code 2.
    if (!parser.parse(arguments))
        return OptionsMessage{parser.errorText() + QLatin1Char('\n') + parser.helpText(), 2};
    // Help is handled before any value is checked, so --help works even next to a bad number.
    if (parser.isSet(help))
        return OptionsMessage{parser.helpText(), 0};

    const auto portValue = boundedInt(parser.value(port), 0, 65535);
    const auto limitValue = boundedInt(parser.value(limit), 0, 1000);
    // The upper bound is thirty days in seconds, 2592000, matching the message below.
    const auto ttlValue = boundedInt(parser.value(ttl), 1, 30 * 24 * 3600);
    const auto nodesValue = boundedInt(parser.value(nodes), 1, 15);
    // All four values are checked before any is used, and one combined message lists every allowed
    // range.
    if (!portValue || !limitValue || !ttlValue || !nodesValue)
        return OptionsMessage{
            QStringLiteral("--port must be 0..65535, --device-limit 0..1000, --access-ttl "
                           "1..2592000 and --nodes 1..15\n"),
            2};
    options.port = quint16(*portValue);
    options.deviceLimit = *limitValue;
    options.accessTtlSeconds = *ttlValue;
    options.nodes = *nodesValue;
    // Latency shaping is on unless --no-latency-shaping is given.
    options.shapeLatency = !parser.isSet(plain);
    options.echoNodes = parser.isSet(echo);
    // A relative --data path is made absolute against the current working directory. Without
    // --data, a hidden folder in the home directory is used.
    options.dataDir = parser.isSet(data)
                          ? QDir(parser.value(data)).absolutePath()
                          : QDir::home().absoluteFilePath(QStringLiteral(".velquin-dev"));
    return options;
}
