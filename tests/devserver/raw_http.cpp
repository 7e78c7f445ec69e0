/*
 * Speaks HTTP/1.1 over a bare TCP socket so tests can send exact bytes and read answers one at a
 * time. rawRequest builds a request with a Content-Length, RawConnection sends it and buffers what
 * comes back, and takeAnswer cuts one complete answer off the front of that buffer, leaving later
 * bytes for the next call. An answer without a Content-Length header is taken to have an empty
 * body.
 */
#include "raw_http.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRegularExpression>

QJsonObject RawAnswer::json() const
{
    return QJsonDocument::fromJson(body).object();
}

std::optional<RawAnswer> takeAnswer(QByteArray &received)
{
    // Only the three-digit code of an HTTP/1.0 or 1.1 status line is captured; any other first
    // line gives status 0.
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.[01] (\\d{3})"));
    // Header names match in any case, and the leading CRLF keeps the match off the status line.
    static const QRegularExpression length(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    RawAnswer answer;
    answer.head = received.first(headEnd);
    const QString head = QString::fromLatin1(answer.head);
    answer.status = statusLine.match(head).captured(1).toInt();
    const qsizetype bodyLength = length.match(head).captured(1).toLongLong();
    // An incomplete answer leaves received untouched so more bytes can be appended and tried
    // again; e.g. a 40-byte head, 4 separator bytes and a 10-byte body need 54 bytes.
    if (received.size() < headEnd + 4 + bodyLength)
        return std::nullopt;
    answer.body = received.sliced(headEnd + 4, bodyLength);
    // Only this answer's bytes are removed, so a pipelined answer behind it stays for the next
    // call.
    received.remove(0, headEnd + 4 + bodyLength);
    return answer;
}

QByteArray rawRequest(const QByteArray &method, const QByteArray &path, const QByteArray &body,
                      const QByteArray &headers)
{
    // headers goes in verbatim before Content-Length, so each header in it must end with CRLF.
    return method + ' ' + path + " HTTP/1.1\r\nHost: localhost\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

RawConnection::RawConnection(quint16 port)
{
    _socket.connectToHost(QHostAddress::LocalHost, port);
    _socket.waitForConnected(5000);
}

void RawConnection::send(const QByteArray &bytes)
{
    _socket.write(bytes);
    // Blocks until nothing is left to write or a 5 s wait for progress fails.
    while (_socket.bytesToWrite() > 0 && _socket.waitForBytesWritten(5000)) {
    }
}

RawAnswer RawConnection::answer(int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (true) {
        // Parsing runs before any wait, so an answer already buffered by an earlier call returns
        // at once.
        _received += _socket.readAll();
        if (auto answer = takeAnswer(_received))
            return *answer;
        // On timeout or socket failure an empty RawAnswer is returned and partial bytes stay in
        // _received.
        if (deadline.hasExpired() || !_socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
}

bool RawConnection::waitForClose(int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        _socket.waitForReadyRead(int(deadline.remainingTime()));
        // Bytes that arrive before the peer closes are kept in _received.
        _received += _socket.readAll();
    }
    // True once the peer has closed, false if still connected when limitMs runs out.
    return _socket.state() != QAbstractSocket::ConnectedState;
}

// Uses a fresh connection per exchange, closed when it leaves scope, and answer's default time
// limit.
RawAnswer rawExchange(quint16 port, const QByteArray &request)
{
    RawConnection connection(port);
    connection.send(request);
    return connection.answer();
}
