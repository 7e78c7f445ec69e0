#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QTcpSocket>
#include <optional>

// One answer read off a raw connection. Status 0: none came.
struct RawAnswer {
    int status = 0;
    QByteArray head;
    QByteArray body;

    QJsonObject json() const;
};

// Takes the first whole answer (status line, headers, a body of
// Content-Length bytes) off the front of received, if there is one yet.
std::optional<RawAnswer> takeAnswer(QByteArray &received);

// A request as a browser or a script would write it, with a Host of
// localhost and a Content-Length for the body.
QByteArray rawRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                      const QByteArray &headers = {});

// A connection that sends bytes exactly as given, for requests no polite
// client would make. Every wait blocks with a limit; the server is another
// process.
class RawConnection {
public:
    explicit RawConnection(quint16 port);

    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState; }
    // Blocks until everything is sent (or the connection fails).
    void send(const QByteArray &bytes);
    RawAnswer answer(int limitMs = 10000);
    // True once the server has closed the connection, within limitMs.
    bool waitForClose(int limitMs);

private:
    QTcpSocket _socket;
    QByteArray _received;
};

// Sends request over a new connection and reads the answer.
RawAnswer rawExchange(quint16 port, const QByteArray &request);
