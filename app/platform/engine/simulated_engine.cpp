/*
 * Answers engine requests through the handler it registers with the messenger in the constructor
 * and clears in the destructor. _handle sorts each parsed request into start, stop or kill switch.
 * A start launches the _openTunnel coroutine; once the tunnel is open, _statsTimer drives
 * _emitStats, which reports counts and speeds and starts a _probeRound when none is running.
 * Coroutines carry a Generation token, and start, stop and drop each move the generation on, so a
 * coroutine resuming later publishes nothing. QPointer checks cover the engine being destroyed
 * while a coroutine waits.
 */
#include "platform/engine/simulated_engine.h"

#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/engine_request.h"
#include "platform/tcp_connect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

namespace {

const QString commands = QStringLiteral("velquin/vpn");
const QString statusChannel = QStringLiteral("velquin/vpn/status");
const QString statsChannel = QStringLiteral("velquin/vpn/stats");
const QByteArray keepAlive = QByteArrayLiteral("velquin-keepalive\n");

} // namespace

SimulatedEngine::SimulatedEngine(ChannelMessenger *messenger, QObject *parent)
    : SimulatedEngine(messenger, Timing{}, parent)
{
}

SimulatedEngine::SimulatedEngine(ChannelMessenger *messenger, Timing timing, QObject *parent)
    : QObject(parent)
    , _messenger(messenger)
    , _timing(timing)
{
    // The timer runs only while a tunnel is open: _openTunnel starts it and _tearDown stops it.
    _statsTimer.setInterval(_timing.statsPeriod);
    connect(&_statsTimer, &QTimer::timeout, this, &SimulatedEngine::_emitStats);
    _messenger->setMethodHandler(commands,
                                 [this](const QString &method, const QVariant &arguments,
                                        MethodReply reply) { _handle(method, arguments, reply); });
}

SimulatedEngine::~SimulatedEngine()
{
    // Clearing the handler keeps the messenger from calling into a destroyed engine.
    _messenger->setMethodHandler(commands, {});
    // The socket closes as it goes and would report a drop to a half-destroyed engine.
    if (_tunnel)
        _tunnel->disconnect(this);
}

void SimulatedEngine::_handle(const QString &method, const QVariant &arguments,
                              const MethodReply &reply)
{
    const EngineRequest::Parsed request = EngineRequest::parse(method, arguments);
    if (const auto *refused = std::get_if<EngineRequest::Refused>(&request)) {
        reply.error(refused->code, refused->message);
    } else if (const auto *start = std::get_if<EngineRequest::Start>(&request)) {
        // The config is parsed before the teardown, so a bad config is refused while any running
        // tunnel stays up.
        auto outbounds = parseConfig(start->config);
        if (!outbounds) {
            reply.error(QStringLiteral("bad_config"),
                        QStringLiteral("configuration names no usable outbound"));
            return;
        }
        _tearDown();
        _outbounds = *outbounds;
        qCInfo(lcEngine) << "engine: start requested," << _outbounds.size() << "outbounds";
        reply.success();
        _sendStatus(QStringLiteral("connecting"));
        // The token taken here makes any earlier _openTunnel that is still connecting stale. The
        // reply and "connecting" go out before the tunnel exists.
        _openTunnel(_generation.next());
    } else if (const auto *stop = std::get_if<EngineRequest::Stop>(&request)) {
        // It guards no traffic: a holding stop is a plain one.
        qCInfo(lcEngine) << (stop->hold ? "engine: stop requested, holding for the next start"
                                        : "engine: stop requested");
        // Moves the generation so a tunnel still connecting will not report "on" after "off".
        _generation.next();
        _tearDown();
        reply.success();
        _sendStatus(QStringLiteral("off"));
    } else {
        // Any request that is not refused, start or stop is read as SetKillSwitch.
        _killSwitch = std::get<EngineRequest::SetKillSwitch>(request).enabled;
        qCInfo(lcEngine) << "engine: kill switch" << _killSwitch;
        reply.success();
    }
}

std::optional<QList<SimulatedEngine::Outbound>> SimulatedEngine::parseConfig(const QString &config)
{
    // Invalid JSON yields an empty object and so no outbounds. Entries without a server, or with a
    // port outside 1..65535 (0 and 70000, for example), are skipped; a missing or non-integer port
    // reads as 0.
    const QJsonDocument document = QJsonDocument::fromJson(config.toUtf8());
    QList<Outbound> outbounds;
    const QJsonArray list = document.object().value(QStringLiteral("outbounds")).toArray();
    for (const QJsonValue &entry : list) {
        const QJsonObject object = entry.toObject();
        const int port = object.value(QStringLiteral("server_port")).toInt();
        const QString server = object.value(QStringLiteral("server")).toString();
        if (server.isEmpty() || port <= 0 || port > 65535)
            continue;
        outbounds.append({object.value(QStringLiteral("tag")).toString(), server, quint16(port)});
    }
    if (outbounds.isEmpty())
        return std::nullopt;
    return outbounds;
}

QCoro::Task<> SimulatedEngine::_openTunnel(Generation::Token generation)
{
    QPointer<SimulatedEngine> self(this);
    auto socket = std::make_unique<QTcpSocket>();
    // _outbounds is not empty here, since it is set only from a successful parse.
    const Outbound target = _outbounds.first();
    const bool opened =
        co_await connectWithin(socket.get(), target.server, target.port, _timing.connectLimit);
    // Checks self first, since the engine may be destroyed during the await; the socket is still
    // owned locally and closes on return.
    if (!self || !_generation.isCurrent(generation))
        co_return;
    if (!opened) {
        qCInfo(lcEngine) << "engine: tunnel to" << target.server << target.port << "failed";
        _tearDown();
        _sendStatus(QStringLiteral("error"));
        co_return;
    }
    _tunnel = std::move(socket);
    connect(_tunnel.get(), &QTcpSocket::readyRead, this,
            [this] { _downloadBytes += _tunnel->readAll().size(); });
    connect(_tunnel.get(), &QTcpSocket::bytesWritten, this,
            [this](qint64 written) { _uploadBytes += written; });
    // Both signals may fire for one drop, and the null check in _onTunnelLost makes the second
    // call do nothing.
    connect(_tunnel.get(), &QTcpSocket::disconnected, this, &SimulatedEngine::_onTunnelLost);
    connect(_tunnel.get(), &QTcpSocket::errorOccurred, this, &SimulatedEngine::_onTunnelLost);
    _sendStatus(QStringLiteral("on"));
    _sinceLastStats.start();
    _statsTimer.start();
    // The first probe round starts at once instead of waiting a stats period.
    _probeRound(generation);
}

void SimulatedEngine::_onTunnelLost()
{
    if (!_tunnel)
        return;
    qCInfo(lcEngine) << "engine: tunnel dropped";
    // Moving the generation makes a probe round in progress discard its results.
    _generation.next();
    // The socket is inside its own signal here; let it finish before it goes.
    _tunnel.release()->deleteLater();
    // _tunnel is already released here, so _tearDown only stops the timer and resets the counters
    // and probe results.
    _tearDown();
    _sendStatus(QStringLiteral("error"));
}

void SimulatedEngine::_tearDown()
{
    _statsTimer.stop();
    if (_tunnel) {
        // Disconnecting first keeps the closing socket from reaching _onTunnelLost and reporting
        // "error" after a stop or restart.
        _tunnel->disconnect(this);
        _tunnel.release()->deleteLater();
    }
    _uploadBytes = _downloadBytes = _lastUploadBytes = _lastDownloadBytes = 0;
    _lastProbes.clear();
}

void SimulatedEngine::_emitStats()
{
    if (!_tunnel)
        return;
    // The keep-alive passes through bytesWritten, so upload bytes grow every period even with no
    // other traffic.
    _tunnel->write(keepAlive);
    // The interval is at least 1 ms, which keeps the division finite. For example, 2000 new bytes
    // over 500 ms gives a speed of 4000 bytes per second.
    const double seconds = std::max(_sinceLastStats.restart(), qint64(1)) / 1000.0;
    QVariantMap event;
    event.insert(QStringLiteral("uploadBytes"), _uploadBytes);
    event.insert(QStringLiteral("downloadBytes"), _downloadBytes);
    event.insert(QStringLiteral("uploadSpeed"), double(_uploadBytes - _lastUploadBytes) / seconds);
    event.insert(QStringLiteral("downloadSpeed"),
                 double(_downloadBytes - _lastDownloadBytes) / seconds);
    // These are the results of the last completed round, which may lag a period behind.
    event.insert(QStringLiteral("urltestResults"), _lastProbes);
    _lastUploadBytes = _uploadBytes;
    _lastDownloadBytes = _downloadBytes;
    _messenger->sendEvent(statsChannel, event);
    // _probing keeps to one round at a time.
    if (!_probing)
        _probeRound(_generation.current());
}

QCoro::Task<> SimulatedEngine::_probeRound(Generation::Token generation)
{
    QPointer<SimulatedEngine> self(this);
    _probing = true;
    QVariantList results;
    // Iterates over a copy, so a start during the round cannot change the list being walked.
    const QList<Outbound> outbounds = _outbounds;
    for (const Outbound &outbound : outbounds) {
        QTcpSocket probe;
        QElapsedTimer clock;
        clock.start();
        const bool reached =
            co_await connectWithin(&probe, outbound.server, outbound.port, _timing.probeLimit);
        const qint64 micros = clock.nsecsElapsed() / 1000;
        if (!self)
            co_return;
        // A failure is reported as -1. A success is rounded up to whole milliseconds, at least 1:
        // 1001 µs gives 2.
        const qint64 delay = reached ? std::max<qint64>(1, (micros + 999) / 1000) : -1;
        results.append(
            QVariantMap{{QStringLiteral("tag"), outbound.tag}, {QStringLiteral("delayMs"), delay}});
    }
    _probing = false;
    // A round that outlived its generation still finishes, but its results are dropped.
    if (_generation.isCurrent(generation))
        _lastProbes = results;
}

void SimulatedEngine::_sendStatus(const QString &status)
{
    _messenger->sendEvent(statusChannel, status);
}
