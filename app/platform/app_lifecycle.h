#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// The system's requests to the application as one signal each. On Linux the
// request to quit is SIGTERM, SIGINT or the end of the desktop session.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject *parent = nullptr);
    ~AppLifecycle() override;

signals:
    void quitRequested();

private:
    void _onSignalPipe();

    std::unique_ptr<QSocketNotifier> _notifier;
};
