/*
 * Relays requests from local socket clients to the host's command channel and pushes the host's
 * events back to those clients. _clients maps each accepted socket to its own frame reader and is
 * the only record of who is connected. Replies come later through the _forward coroutine, which
 * sends only if the socket is still in _clients. _drop is the single way out: it removes the entry
 * first and deletes the socket later.
 */
#include "engine_service.h"

#include "platform/channels/channel_error.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/engine_request.h"
#include "platform/engine/engine_wire.h"
#include "util/printable.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString commands = QStringLiteral("velquin/vpn");
const QString statusChannel = QStringLiteral("velquin/vpn/status");
const QString statsChannel = QStringLiteral("velquin/vpn/stats");
// Bytes that may wait unsent for one client; a frame that would pass this drops the client instead
// of buffering more.
constexpr qint64 outputLimit = 1024 * 1024;

} // namespace

EngineService::EngineService(ChannelMessenger *messenger, PeerCheck allowed, QObject *parent)
    : QObject(parent)
    , _messenger(messenger)
    , _allowed(std::move(allowed))
    , _server(new QLocalServer(this))
{
    connect(_server, &QLocalServer::newConnection, this, &EngineService::_accept);
    for (const QString &channel : {statusChannel, statsChannel})
        connect(_messenger->listen(channel, this), &EventSubscription::event, this,
                [this, channel](const QVariant &value) { _broadcast(channel, value); });
}

EngineService::~EngineService()
{
    // Cuts the sockets' signals so none of them calls back into an object that is being destroyed.
    for (QLocalSocket *socket : _clients.keys())
        socket->disconnect(this);
}

bool EngineService::listen(const QString &path, std::optional<gid_t> group)
{
    // Removes a socket file left by an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(path);
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server->listen(path)) {
        qCInfo(lcEngine).noquote()
            << "service: cannot listen on" << path << "-" << _server->errorString();
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    // With a group, the file goes to that group with mode 0660 so its members may connect; without
    // one, 0600 leaves only the owner.
    if ((group && ::chown(native.constData(), uid_t(-1), *group) != 0) ||
        ::chmod(native.constData(), group ? 0660 : 0600) != 0) {
        qCInfo(lcEngine).noquote() << "service: cannot give" << path << "to its group";
        _server->close();
        return false;
    }
    return true;
}

bool EngineService::listenOn(qintptr descriptor)
{
    return _server->listen(descriptor);
}

void EngineService::_accept()
{
    // Takes every pending connection, since several may queue up before this slot runs.
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        if (!_allowed(socket->socketDescriptor())) {
            qCInfo(lcEngine) << "service: a process outside the allowed users was turned away";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        _clients.insert(socket, std::make_shared<ChannelWire::FrameReader>());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { _drop(socket, {}); });
        _send(socket, EngineWire::hello());
    }
}

void EngineService::_read(QLocalSocket *socket)
{
    // value() copies the shared pointer, so the reader stays alive even if _send drops this client
    // partway through the loop.
    const auto reader = _clients.value(socket);
    if (!reader)
        return;
    reader->append(socket->readAll());
    while (const auto message = reader->next()) {
        const auto request = EngineWire::parseRequest(*message);
        if (!request) {
            _drop(socket, QStringLiteral("a message that is no request"));
            return;
        }
        const EngineRequest::Parsed parsed =
            EngineRequest::parse(request->method, request->arguments);
        // A refused request gets an error reply but keeps the connection open.
        if (const auto *refused = std::get_if<EngineRequest::Refused>(&parsed)) {
            _send(socket, EngineWire::errorReply(request->id, refused->code, refused->message));
            continue;
        }
        _forward(socket, request->id, request->method, request->arguments);
    }
    if (reader->failed())
        _drop(socket, reader->why());
}

QCoro::Task<> EngineService::_forward(QPointer<QLocalSocket> socket, qint64 id, QString method,
                                      QVariant arguments)
{
    QPointer<EngineService> self(this);
    QVariant message;
    try {
        const QVariant result = co_await _messenger->invokeMethod(commands, method, arguments);
        message = EngineWire::reply(id, result);
    } catch (const ChannelError &error) {
        message = EngineWire::errorReply(id, error.code, error.message);
    }
    // The socket pointer may already be null; a live socket must also still be a client, because a
    // dropped one is only deleted later.
    if (self && socket && _clients.contains(socket))
        _send(socket, message);
}

void EngineService::_send(QLocalSocket *socket, const QVariant &message)
{
    const auto frame = ChannelWire::frame(message);
    if (!frame)
        return;
    // E.g. 1,000,000 bytes already waiting plus a 60,000-byte frame passes 1,048,576, so the
    // client is dropped.
    if (socket->bytesToWrite() + frame->size() > outputLimit) {
        _drop(socket, QStringLiteral("it reads nothing"));
        return;
    }
    socket->write(*frame);
}

void EngineService::_broadcast(const QString &channel, const QVariant &value)
{
    const QVariant message = EngineWire::event(channel, value);
    // keys() is a copy, so _send may drop a client and change the hash while this loop runs.
    for (QLocalSocket *socket : _clients.keys())
        _send(socket, message);
}

void EngineService::_drop(QLocalSocket *socket, const QString &why)
{
    // A false result means the socket was already dropped, so a second call on the same socket
    // does nothing.
    if (!_clients.remove(socket))
        return;
    if (!why.isEmpty())
        qCInfo(lcEngine).noquote() << "service: a client was dropped:" << printable(why);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
