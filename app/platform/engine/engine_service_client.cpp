/*
 * Serves the "velquin/vpn" method channel by forwarding each call over a local socket to the
 * engine service, and relays its replies and its status and stats events back through the
 * messenger. Each call gets the next id and waits in _pending for a reply with that id. Frames
 * made before the service's Hello are queued and sent in order once the Hello arrives. A timeout
 * before Hello, a disconnect, an unreadable message or a broken frame fails every pending call
 * with service_gone, clears the queue and emits lost; the next call reopens the socket.
 */
#include "platform/engine/engine_service_client.h"

#include "platform/engine/engine_log.h"
#include "platform/engine/engine_wire.h"

#include <QElapsedTimer>

namespace {

const QString commands = QStringLiteral("velquin/vpn");
const QString statusChannel = QStringLiteral("velquin/vpn/status");
const QString statsChannel = QStringLiteral("velquin/vpn/stats");

} // namespace

EngineServiceClient::EngineServiceClient(ChannelMessenger *messenger, QString socketPath,
                                         std::chrono::milliseconds connectLimit, QObject *parent)
    : QObject(parent)
    , _messenger(messenger)
    , _socketPath(std::move(socketPath))
{
    // The timer bounds the wait from connecting until the Hello; _read stops it on Hello and _lost
    // stops it on any failure.
    _connectTimer.setSingleShot(true);
    _connectTimer.setInterval(connectLimit);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcEngine) << "engine service: no greeting within the limit";
        _socket.abort();
        _lost();
    });
    connect(&_socket, &QLocalSocket::readyRead, this, &EngineServiceClient::_read);
    connect(&_socket, &QLocalSocket::disconnected, this, &EngineServiceClient::_lost);
    // Only an error that leaves the socket unconnected is treated as a loss.
    connect(&_socket, &QLocalSocket::errorOccurred, this, [this] {
        if (_socket.state() == QLocalSocket::UnconnectedState)
            _lost();
    });
    _messenger->setMethodHandler(commands,
                                 [this](const QString &method, const QVariant &arguments,
                                        MethodReply reply) { _handle(method, arguments, reply); });
    _open();
}

EngineServiceClient::~EngineServiceClient()
{
    // The handler is removed first so no call reaches this object during teardown, and
    // disconnecting before abort keeps abort's signals from calling _lost.
    _messenger->setMethodHandler(commands, {});
    _socket.disconnect(this);
    _socket.abort();
}

bool EngineServiceClient::answers(const QString &socketPath, std::chrono::milliseconds limit)
{
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    socket.connectToServer(socketPath);
    // One limit bounds both the connect and the whole wait for a first message, and each read wait
    // gets what remains, at least 1 ms. For example, with 2000 ms and 1500 ms spent connecting,
    // the reads wait at most 500 ms in all.
    if (!socket.waitForConnected(int(limit.count())))
        return false;
    ChannelWire::FrameReader reader;
    while (clock.elapsed() < limit.count()) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, limit.count() - clock.elapsed()))))
            return false;
        reader.append(socket.readAll());
        if (const auto message = reader.next()) {
            const auto parsed = EngineWire::parseServiceMessage(*message);
            // Only the first complete message is judged: it must be a Hello, and anything else
            // means no.
            return parsed && std::holds_alternative<EngineWire::Hello>(*parsed);
        }
        if (reader.failed())
            return false;
    }
    return false;
}

void EngineServiceClient::_handle(const QString &method, const QVariant &arguments,
                                  const MethodReply &reply)
{
    // Ids come from this object's counter, so a reply is matched to its caller by id alone.
    const qint64 id = _nextId++;
    const auto frame = ChannelWire::frame(EngineWire::request({id, method, arguments}));
    if (!frame) {
        reply.error(QStringLiteral("invalid_value"),
                    QStringLiteral("the request holds a value that cannot cross"));
        return;
    }
    // The reply is recorded before anything is sent, so either the answer or a loss finds it.
    _pending.insert(id, reply);
    if (_greeted) {
        _send(*frame);
        return;
    }
    _queued.append(*frame);
    // Only an unconnected socket is reopened; a connect already under way will bring the Hello and
    // flush the queue.
    if (_socket.state() == QLocalSocket::UnconnectedState)
        _open();
}

void EngineServiceClient::_open()
{
    // Each new connection starts with a fresh frame reader and must be greeted again.
    _reader = {};
    _greeted = false;
    _connectTimer.start();
    _socket.connectToServer(_socketPath);
}

void EngineServiceClient::_read()
{
    _reader.append(_socket.readAll());
    while (const auto message = _reader.next()) {
        const auto parsed = EngineWire::parseServiceMessage(*message);
        if (!parsed) {
            qCInfo(lcEngine) << "engine service: a message it cannot read; closing";
            _socket.abort();
            _lost();
            return;
        }
        if (std::holds_alternative<EngineWire::Hello>(*parsed)) {
            _greeted = true;
            _connectTimer.stop();
            // The queue is taken out before sending, so each frame is written once, in the order
            // the calls came.
            const QList<QByteArray> queued = std::exchange(_queued, {});
            for (const QByteArray &frame : queued)
                _send(frame);
        } else if (const auto *reply = std::get_if<EngineWire::Reply>(&*parsed)) {
            const auto pending = _pending.find(reply->id);
            // A reply whose id has no waiting caller is dropped.
            if (pending == _pending.end())
                continue;
            // The entry is removed before answering, so each call is answered once.
            const MethodReply answer = pending.value();
            _pending.erase(pending);
            if (reply->errorCode)
                answer.error(*reply->errorCode, reply->errorMessage);
            else
                answer.success(reply->result);
        } else {
            const auto &event = std::get<EngineWire::Event>(*parsed);
            // Events on channels other than status and stats are dropped; the last status is kept
            // for _lost.
            if (event.channel != statusChannel && event.channel != statsChannel)
                continue;
            if (event.channel == statusChannel)
                _status = event.value.toString();
            _messenger->sendEvent(event.channel, event.value);
        }
    }
    if (_reader.failed()) {
        qCInfo(lcEngine).noquote() << "engine service: broken frame -" << _reader.why();
        _socket.abort();
        _lost();
    }
}

void EngineServiceClient::_lost()
{
    _connectTimer.stop();
    _greeted = false;
    _queued.clear();
    // Pending replies are taken out before they are failed, so a call made from inside an error
    // handler goes into a fresh map.
    const QHash<qint64, MethodReply> pending = std::exchange(_pending, {});
    for (const MethodReply &reply : pending)
        reply.error(QStringLiteral("service_gone"),
                    QStringLiteral("the engine service closed the connection"));
    // When the service is lost while the status was connecting or on, the app is sent status
    // "error"; in any other status no event is sent.
    if (_status == QLatin1String("connecting") || _status == QLatin1String("on")) {
        qCInfo(lcEngine) << "engine service: lost while the tunnel was" << _status;
        _status = QStringLiteral("error");
        _messenger->sendEvent(statusChannel, _status);
    }
    emit lost();
}

void EngineServiceClient::_send(const QByteArray &frame)
{
    _socket.write(frame);
}
