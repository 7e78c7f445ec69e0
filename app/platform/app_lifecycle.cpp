#include "platform/app_lifecycle.h"

#include <QGuiApplication>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal handler may only do async-signal-safe work, so it writes one byte
// to a socket that the event loop watches.
int signalPipe[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

} // namespace

AppLifecycle::AppLifecycle(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        _notifier = std::make_unique<QSocketNotifier>(signalPipe[1], QSocketNotifier::Read);
        connect(_notifier.get(), &QSocketNotifier::activated, this, &AppLifecycle::_onSignalPipe);
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, &AppLifecycle::quitRequested);
    }
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    // Left alone, the quit event ends the event loop at once, before the
    // engine has been asked to stop.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        emit quitRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

AppLifecycle::~AppLifecycle()
{
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    _notifier.reset();
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void AppLifecycle::_onSignalPipe()
{
    char byte = 0;
    [[maybe_unused]] const auto read = ::read(signalPipe[1], &byte, 1);
    emit quitRequested();
}
