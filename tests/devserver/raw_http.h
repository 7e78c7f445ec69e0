#pragma once

#include <QByteArray>
#include <QTcpSocket>

// One answer read off a raw connection. Status 0: none came.
struct RawAnswer {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

// A connection that sends bytes exactly as given, for requests no polite
// client would make. Every wait blocks with a limit; the server is another
// process.
class RawConnection {
public:
    explicit RawConnection(quint16 port);

    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes);
    // Reads one answer (status line, headers, a body of Content-Length bytes).
    RawAnswer answer(int limitMs = 10000);
    // True once the server has closed the connection, within limitMs.
    bool waitForClose(int limitMs);

private:
    QTcpSocket _socket;
    QByteArray _pending;
};

// Sends request over a new connection and reads the answer.
RawAnswer rawExchange(quint16 port, const QByteArray &request);
