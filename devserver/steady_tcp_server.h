#pragma once

#include <QTcpServer>
#include <QTimer>
#include <chrono>

class QTcpSocket;

// A TCP listener that never runs the process out of file descriptors. After
// each connection it accepts it checks what is left, and when little is, it
// stops accepting and looks again a little later; accept errors pause it the
// same way. Left to itself, Qt 6.4 retries a failing accept at once, over and
// over at full CPU, or stops accepting for good. Connections wait in the
// listen queue meanwhile and are taken as soon as descriptors free up.
class SteadyTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds retryPeriod{250};

    explicit SteadyTcpServer(QObject *parent = nullptr);

protected:
    // Called with each new connection before it is handed on.
    virtual void prepare(QTcpSocket *socket);
    void incomingConnection(qintptr descriptor) final;

private:
    void _pause();
    void _retry();

    QTimer _retryTimer;
    int _pendingLimit;
};
