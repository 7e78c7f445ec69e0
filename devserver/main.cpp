/*
 * Starts the development server. It parses the options, opens the database, builds the back end
 * and adds every route group, then listens on loopback and starts the node catalogue on the ports
 * after the one actually bound. Each failure before the event loop prints a reason to stderr and
 * exits with 1. Otherwise the process runs until SIGINT or SIGTERM ends the loop.
 */
#include "account_routes.h"
#include "admin_routes.h"
#include "api_server.h"
#include "auth_routes.h"
#include "backend.h"
#include "console.h"
#include "database.h"
#include "descriptors.h"
#include "node_catalogue.h"
#include "node_routes.h"
#include "node_setup.h"
#include "server_options.h"
#include "version_routes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

// Only writes one byte, because write may be called inside a signal handler while Qt calls may
// not.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Ctrl-C and kill end the event loop normally, so the latency setup on the
// loopback interface is taken down again.
void quitOnSignals(QCoreApplication &app)
{
    // If the pair cannot be made, the handlers are never installed and the signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    // Runs on the event loop's thread, so quitting here lets main return and the destructors run.
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        consoleLine(QStringLiteral("stopping"));
        app.quit();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velquin-devserver"));

    const auto parsed = parseServerOptions(QCoreApplication::arguments());
    if (const auto *message = std::get_if<OptionsMessage>(&parsed)) {
        // A message with exit code 0 goes to stdout and any other to stderr, and its code becomes
        // the process's exit code.
        std::fputs(message->text.toUtf8().constData(), message->exitCode == 0 ? stdout : stderr);
        return message->exitCode;
    }
    const ServerOptions options = std::get<ServerOptions>(parsed);
    raiseDescriptorLimit();

    Database db;
    if (const auto problem = db.open(options.dataDir)) {
        std::fputs(("cannot open the database: " + problem->toUtf8() + "\n").constData(), stderr);
        return 1;
    }
    NodeCatalogue catalogue(db);
    Backend backend(options, db, catalogue);
    ApiServer server(db, backend.sessions, backend.devices);
    addAuthRoutes(server, backend);
    addAccountRoutes(server, backend);
    addNodeRoutes(server, backend);
    addVersionRoutes(server, backend);
    addAdminRoutes(server, backend);

    // The catalogue needs the port actually bound, because the node ports and the queue number are
    // derived from it; 0 means listening failed.
    const quint16 port = server.listen(options.port);
    if (port == 0) {
        std::fputs(QStringLiteral("cannot listen on 127.0.0.1:%1\n")
                       .arg(options.port)
                       .toUtf8()
                       .constData(),
                   stderr);
        return 1;
    }
    backend.apiPort = port;
    try {
        catalogue.open(options, port, nodeServers(options, backend.credentials));
    } catch (const StorageFailure &failure) {
        std::fprintf(stderr, "cannot store the node catalogue: %s\n", failure.what());
        return 1;
    }
    // Installed only after start-up, so a signal that arrives earlier still ends the process at
    // once.
    quitOnSignals(app);
    consoleLine(QStringLiteral("data in %1; device limit %2; access tokens live %3 s")
                    .arg(options.dataDir)
                    .arg(options.deviceLimit)
                    .arg(options.accessTtlSeconds));
    consoleLine(QStringLiteral("listening on http://127.0.0.1:%1").arg(port));
    return app.exec();
}
