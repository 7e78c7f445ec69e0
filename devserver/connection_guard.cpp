#include "connection_guard.h"

#include "console.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sys/socket.h>

namespace {

QByteArray tooLargeAnswer()
{
    const QByteArray body =
        QJsonDocument(
            QJsonObject{{QStringLiteral("code"), QStringLiteral("PAYLOAD_TOO_LARGE")},
                        {QStringLiteral("message_zh"), QStringLiteral("请求过大")},
                        {QStringLiteral("message_en"), QStringLiteral("The request is too large")}})
            .toJson(QJsonDocument::Compact);
    return "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket *socket)
    : QObject(socket)
    , _socket(socket)
{
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &ConnectionGuard::_onTimeout);
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::_onReadyRead);
    // Each answer sent starts the wait for the next request.
    connect(socket, &QIODevice::bytesWritten, this, [this] {
        if (!_refused && _socket->bytesToWrite() == 0 && !_socket->isTransactionStarted())
            _timer.start(patience);
    });
    _timer.start(patience);
}

ConnectionGuard::Hold ConnectionGuard::hold(QTcpSocket *socket)
{
    return Hold(socket ? socket->findChild<ConnectionGuard *>() : nullptr);
}

void ConnectionGuard::_onReadyRead()
{
    // The parser keeps a request's bytes in a transaction until the request
    // is whole, so none open means these bytes begin a new one.
    if (!_socket->isTransactionStarted()) {
        _received = 0;
        _timer.start(patience);
    }
    _received += _socket->bytesAvailable();
    if (_received > maxRequestBytes)
        _refuseTooLarge();
}

void ConnectionGuard::_onTimeout()
{
    if (_held > 0 && !_refused) {
        _timer.start(patience);
        return;
    }
    if (_socket->state() == QAbstractSocket::ConnectedState && !_refused &&
        !_socket->isTransactionStarted()) {
        // Idle: a polite close; should unsent bytes keep it open, the next
        // timeout ends it.
        _socket->disconnectFromHost();
        _timer.start(patience);
        return;
    }
    _socket->abort();
    _socket->deleteLater();
}

void ConnectionGuard::_refuseTooLarge()
{
    _refused = true;
    consoleLine(QStringLiteral("request over %1 bytes refused with 413").arg(maxRequestBytes));
    // Nothing more reaches the parser; what still comes is read and dropped,
    // so closing does not reset the connection before the client has read
    // the answer.
    disconnect(_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(_socket, &QIODevice::readyRead, this,
            [this] { _socket->skip(_socket->bytesAvailable()); });
    if (_socket->isTransactionStarted())
        _socket->commitTransaction();
    _socket->skip(_socket->bytesAvailable());
    connect(_socket, &QIODevice::bytesWritten, this, [this] {
        if (_socket->bytesToWrite() == 0)
            ::shutdown(int(_socket->socketDescriptor()), SHUT_WR);
    });
    _socket->write(tooLargeAnswer());
    _timer.start(patience);
}

ConnectionGuard::Hold::Hold(ConnectionGuard *guard)
    : _guard(guard)
{
    if (_guard)
        ++_guard->_held;
}

ConnectionGuard::Hold::Hold(Hold &&other) noexcept
    : _guard(std::exchange(other._guard, nullptr))
{
}

ConnectionGuard::Hold::~Hold()
{
    if (_guard)
        --_guard->_held;
}
