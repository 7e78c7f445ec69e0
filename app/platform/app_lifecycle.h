#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// The system's requests to the application as one signal each. The request
// to quit is the application's own quit event (on macOS Cmd-Q, the Dock and
// log-out; anywhere a call of quit()), which is held back so that the exit
// stays orderly, and on Linux also SIGTERM, SIGINT or the end of the desktop
// session.
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    explicit AppLifecycle(QObject *parent = nullptr);
    ~AppLifecycle() override;

signals:
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onSignalPipe();

    std::unique_ptr<QSocketNotifier> _notifier;
};
