#include "startup/startup_trace.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

// The yardstick for start-up: a bare Qt Quick window, built and shown the way
// velquin shows its own, with nothing of the product behind it.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/VelquinBench/bare_window/Bare.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    window->setMinimumSize(QSize(720, 560));
    window->resize(920, 640);
    traceFirstFrame(window);
    window->show();
    return QApplication::exec();
}
