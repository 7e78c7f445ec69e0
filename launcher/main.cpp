#include "app_locator.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// Opens the main application in the background, marked as started at log-in,
// and ends with 0 whatever happened.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QEventLoop loop;
    bool completed = false;
    openApplication(locateMainApplication(), {QStringLiteral("--autostart")}, [&] {
        completed = true;
        loop.quit();
    });
    if (!completed) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return 0;
}
