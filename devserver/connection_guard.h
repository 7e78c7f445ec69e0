#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>

// Keeps one HTTP connection from tying the server up. A request must arrive
// whole within `patience` of its first byte and hold at most
// `maxRequestBytes` (headers and body): a larger one is answered 413 and the
// connection closed, before the rest is read. A connection with nothing to
// do is closed after `patience` too, unless an answer for it is still being
// worked on (hold() / release()). Lives as a child of its socket.
class ConnectionGuard : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxRequestBytes = 1024 * 1024;
    static constexpr std::chrono::seconds patience{5};

    // Must be made before anything else listens to the socket's readyRead,
    // so it sees every byte before the request parser does.
    explicit ConnectionGuard(QTcpSocket *socket);

    // Marks an answer as pending on socket, if it still exists, and ends that
    // mark when the returned object goes.
    class Hold;
    static Hold hold(QTcpSocket *socket);

private:
    void _onReadyRead();
    void _onTimeout();
    void _refuseTooLarge();

    QTcpSocket *_socket;
    QTimer _timer;
    qint64 _received = 0;
    int _held = 0;
    bool _refused = false;
};

class ConnectionGuard::Hold {
public:
    explicit Hold(ConnectionGuard *guard);
    Hold(Hold &&other) noexcept;
    Hold &operator=(Hold &&) = delete;
    ~Hold();

private:
    QPointer<ConnectionGuard> _guard;
};
