#include "raw_http.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRegularExpression>

RawConnection::RawConnection(quint16 port)
{
    _socket.connectToHost(QHostAddress::LocalHost, port);
    _socket.waitForConnected(5000);
}

void RawConnection::send(const QByteArray &bytes)
{
    _socket.write(bytes);
    _socket.waitForBytesWritten(5000);
}

RawAnswer RawConnection::answer(int limitMs)
{
    static const QRegularExpression statusLine(QStringLiteral("^HTTP/1\\.[01] (\\d{3})"));
    static const QRegularExpression length(QStringLiteral("\\r\\ncontent-length:\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QDeadlineTimer deadline(limitMs);
    RawAnswer answer;
    qsizetype headEnd = -1;
    qsizetype bodyLength = 0;
    while (true) {
        _pending += _socket.readAll();
        if (headEnd < 0 && (headEnd = _pending.indexOf("\r\n\r\n")) >= 0) {
            answer.head = _pending.first(headEnd);
            const QString head = QString::fromLatin1(answer.head);
            answer.status = statusLine.match(head).captured(1).toInt();
            bodyLength = length.match(head).captured(1).toLongLong();
        }
        if (headEnd >= 0 && _pending.size() >= headEnd + 4 + bodyLength) {
            answer.body = _pending.sliced(headEnd + 4, bodyLength);
            _pending.remove(0, headEnd + 4 + bodyLength);
            return answer;
        }
        if (deadline.hasExpired() || !_socket.waitForReadyRead(int(deadline.remainingTime())))
            return headEnd >= 0 ? answer : RawAnswer{};
    }
}

bool RawConnection::waitForClose(int limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (_socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        _socket.waitForReadyRead(int(deadline.remainingTime()));
        _socket.readAll();
    }
    return _socket.state() != QAbstractSocket::ConnectedState;
}

RawAnswer rawExchange(quint16 port, const QByteArray &request)
{
    RawConnection connection(port);
    connection.send(request);
    return connection.answer();
}
