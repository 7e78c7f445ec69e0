/*
 * Runs the engine as a child process and drives it from method calls on the messenger's command
 * channel: _handle parses each request and routes it to start, stop or the kill switch. A start
 * checks the plan, picks loopback ports, sets the guard, launches the process with the rendered
 * plan, and then _awaitFirstRequest probes until a request gets through, after which the stats and
 * probe timers run. A drop comes from the process exiting, from probe rounds the first node
 * misses, or from a guard that cannot capture, and every drop goes through _fail. Each start, stop
 * and drop advances _generation before _tearDown, so coroutines begun for an earlier run check
 * their token after every await and publish nothing.
 */
#include "platform/engine/v2ray_engine.h"

#include "platform/channels/channel_messenger.h"
#include "platform/engine/engine_log.h"
#include "platform/engine/engine_process.h"
#include "platform/engine/engine_request.h"
#include "platform/engine/proxy_probe.h"
#include "platform/engine/traffic_guard.h"
#include "platform/engine/v2ray_api.h"
#include "platform/system_proxy.h"
#include "util/printable.h"

#include <QCoroTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUdpSocket>

namespace {

using namespace std::chrono_literals;

const QString commands = QStringLiteral("velquin/vpn");
const QString statusChannel = QStringLiteral("velquin/vpn/status");
const QString statsChannel = QStringLiteral("velquin/vpn/stats");
const QString loopback = QStringLiteral("127.0.0.1");
// Pause between failed first probes while the connect limit still has time left.
constexpr auto retryPause = 200ms;

// Free loopback ports, the wanted ones where they are free. The listeners
// stay open until all are chosen so no two come out the same; the engine
// binds them a moment later.
// One port number free for TCP and UDP on 127.0.0.1, and on ::1 where the
// machine has it; ipv6 says whether it does. Held until the engine binds it.
quint16 takeTransparentPort(std::vector<std::unique_ptr<QObject>> &held, bool *ipv6)
{
    for (int attempt = 0; attempt < 32; ++attempt) {
        auto tcp4 = std::make_unique<QTcpServer>();
        if (!tcp4->listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = tcp4->serverPort();
        auto udp4 = std::make_unique<QUdpSocket>();
        if (!udp4->bind(QHostAddress::LocalHost, port))
            continue;
        auto tcp6 = std::make_unique<QTcpServer>();
        auto udp6 = std::make_unique<QUdpSocket>();
        // A ::1 that is unsupported or not available means the machine has no IPv6 and is not a
        // clash; any other error, such as the number already taken on ::1, retries.
        const bool tcp6Bound = tcp6->listen(QHostAddress::LocalHostIPv6, port);
        if (!tcp6Bound && tcp6->serverError() != QAbstractSocket::UnsupportedSocketOperationError &&
            tcp6->serverError() != QAbstractSocket::SocketAddressNotAvailableError)
            continue;
        // Once TCP holds the number on ::1, UDP must hold it there too, or the set is thrown away.
        if (tcp6Bound && !udp6->bind(QHostAddress::LocalHostIPv6, port))
            continue;
        *ipv6 = tcp6Bound;
        // All four go into held, even an unbound ::1 pair, so later takes in choosePorts cannot
        // pick the same number.
        held.push_back(std::move(tcp4));
        held.push_back(std::move(udp4));
        held.push_back(std::move(tcp6));
        held.push_back(std::move(udp6));
        return port;
    }
    return 0;
}

std::optional<EnginePorts> choosePorts(quint16 wantedSocks, quint16 wantedHttp, qsizetype probes,
                                       bool transparent)
{
    std::vector<std::unique_ptr<QObject>> held;
    // Tries the wanted port first and falls back to any free one; a wanted 0 skips the first
    // listen. Returns 0 only when both fail.
    const auto take = [&held](quint16 wanted) -> quint16 {
        auto server = std::make_unique<QTcpServer>();
        if ((wanted == 0 || !server->listen(QHostAddress::LocalHost, wanted)) &&
            !server->listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = server->serverPort();
        held.push_back(std::move(server));
        return port;
    };
    EnginePorts ports;
    ports.socks = take(wantedSocks);
    ports.http = take(wantedHttp);
    ports.api = take(0);
    // One probe port per tunnel tag; _probeRound uses probe i for node i.
    for (qsizetype i = 0; i < probes; ++i)
        ports.probes.append(take(0));
    // The transparent port is taken only with a guard; the assignment stores it, and a 0 result
    // fails the whole choice.
    if (transparent && !(ports.transparent = takeTransparentPort(held, &ports.transparentIpv6)))
        return std::nullopt;
    // A 0 anywhere means some take failed; contains(0) checks every probe port.
    if (!ports.socks || !ports.http || !ports.api || ports.probes.contains(0))
        return std::nullopt;
    return ports;
}

} // namespace

V2rayEngine::V2rayEngine(ChannelMessenger *messenger, SystemProxy *systemProxy, Options options,
                         Timing timing, QObject *parent)
    : QObject(parent)
    , _messenger(messenger)
    , _systemProxy(systemProxy)
    , _options(std::move(options))
    , _timing(timing)
{
    _statsTimer.setInterval(_timing.statsPeriod);
    _probeTimer.setInterval(_timing.probePeriod);
    // Each timer tick passes the token current at that moment; the task itself rechecks it after
    // its await.
    connect(&_statsTimer, &QTimer::timeout, this, [this] { _sampleStats(_generation.current()); });
    connect(&_probeTimer, &QTimer::timeout, this, [this] { _probeRound(_generation.current()); });
    // Settings a crashed run left pointing at a dead port go back first.
    if (_systemProxy && _systemProxy->applied()) {
        qCInfo(lcEngine).noquote() << "engine: putting back the" << _systemProxy->name()
                                   << "proxy settings an earlier run left";
        _systemProxy->restore();
    }
    // The handler captures this, so the destructor clears it before anything else.
    _messenger->setMethodHandler(commands,
                                 [this](const QString &method, const QVariant &arguments,
                                        MethodReply reply) { _handle(method, arguments, reply); });
}

V2rayEngine::~V2rayEngine()
{
    _messenger->setMethodHandler(commands, {});
    // Advancing the generation makes every suspended coroutine see a stale token when it wakes.
    _generation.next();
    _tearDown();
    if (_systemProxy)
        _systemProxy->restore();
    // An orderly end lets go; only a crash leaves the rules to hold.
    if (_options.trafficGuard)
        _options.trafficGuard->release();
}

QString V2rayEngine::findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

qint64 V2rayEngine::enginePid() const
{
    // 0 both when there is no process and when the process object exists but is not running.
    return _process && _process->running() ? _process->pid() : 0;
}

void V2rayEngine::_handle(const QString &method, const QVariant &arguments,
                          const MethodReply &reply)
{
    // Anything that is not Refused, Start or Stop is taken as SetKillSwitch.
    const EngineRequest::Parsed request = EngineRequest::parse(method, arguments);
    if (const auto *refused = std::get_if<EngineRequest::Refused>(&request)) {
        reply.error(refused->code, refused->message);
    } else if (const auto *start = std::get_if<EngineRequest::Start>(&request)) {
        _start(start->config, reply);
    } else if (const auto *stop = std::get_if<EngineRequest::Stop>(&request)) {
        qCInfo(lcEngine) << (stop->hold ? "engine: stop requested, holding for the next start"
                                        : "engine: stop requested");
        _stop(stop->hold);
        reply.success();
        _sendStatus(QStringLiteral("off"));
    } else {
        _setKillSwitch(std::get<EngineRequest::SetKillSwitch>(request).enabled);
        reply.success();
    }
}

void V2rayEngine::_setKillSwitch(bool enabled)
{
    _killSwitch = enabled;
    qCInfo(lcEngine) << "engine: kill switch" << _killSwitch;
    TrafficGuard *guard = _options.trafficGuard;
    // Three cases: on, where the capture is redone with the new switch; started but not yet on,
    // where hold or release follows the switch; and no process with the switch off, where guard
    // and proxy are let go. Switching it on while nothing runs changes nothing until the next
    // start.
    if (guard && _on) {
        // Only what a later start after a crash does changes.
        guard->capture(_nodes, {_ports.transparent, _ports.transparentIpv6}, _killSwitch);
    } else if (guard && _process) {
        _guardWhileDown();
    } else if (!_killSwitch) {
        // Turned off after a drop: nothing holds the machine back any more.
        if (guard)
            guard->release();
        if (_systemProxy && !_process)
            _systemProxy->restore();
    }
}

bool V2rayEngine::_guardWhileDown()
{
    TrafficGuard *guard = _options.trafficGuard;
    if (!guard)
        return true;
    // An empty allowance: with the switch on, only the engine's traffic to the nodes leaves.
    const bool done = _killSwitch ? guard->hold(_nodes, {}) : guard->release();
    if (!done)
        qCInfo(lcEngine) << "engine: the firewall could not be set";
    return done;
}

void V2rayEngine::_start(const QString &config, const MethodReply &reply)
{
    QString why;
    const auto plan = EnginePlan::parse(config.toUtf8(), &why);
    if (!plan) {
        qCInfo(lcEngine).noquote() << "engine: configuration refused:" << why;
        reply.error(QStringLiteral("bad_config"), why);
        return;
    }
    TrafficGuard *guard = _options.trafficGuard;
    QList<QHostAddress> nodes;
    // Without a guard, a null address from a host name is kept, but _nodes is only replaced when a
    // guard exists.
    for (const QString &address : std::as_const(plan->nodeAddresses)) {
        const QHostAddress node(address);
        if (guard && node.isNull()) {
            // The engine would look it up through the very firewall that
            // holds everything but the nodes back.
            reply.error(QStringLiteral("bad_config"),
                        QStringLiteral("a node is named by a host name, not an address"));
            return;
        }
        nodes.append(node);
    }
    // Ports are chosen while the old run still holds its own, so a wanted port the old engine uses
    // falls back to another free one. Every refusal up to here leaves the running engine
    // untouched.
    auto ports = choosePorts(_options.socksPort, _options.httpPort, plan->tunnelTags.size(),
                             guard != nullptr);
    if (!ports) {
        reply.error(QStringLiteral("no_ports"), QStringLiteral("no free loopback port"));
        return;
    }
    if (guard)
        ports->outboundMark = guard->engineMark();
    // The generation moves on only after every check has passed, so a refused start does not
    // cancel the current run's coroutines.
    const Generation::Token generation = _generation.next();
    _tearDown();
    _plan = *plan;
    _ports = *ports;
    if (guard) {
        _nodes = nodes;
        // The guard is set before the process starts, so with the kill switch nothing leaves
        // unguarded even while connecting.
        if (!_guardWhileDown()) {
            reply.error(QStringLiteral("firewall"),
                        QStringLiteral("the firewall could not be set"));
            return;
        }
    }
    // The rendered plan reaches the engine on stdin via "-config stdin:", so it is never written
    // to disk here.
    _process = std::make_unique<EngineProcess>(
        _options.program, QStringList{QStringLiteral("-config"), QStringLiteral("stdin:")});
    connect(_process.get(), &EngineProcess::exitedOnItsOwn, this, &V2rayEngine::_onEngineExited);
    if (!_process->start(_plan.render(_ports))) {
        // The old run is already torn down, so a failed launch leaves no engine and the guard in
        // its down state.
        _process.reset();
        reply.error(QStringLiteral("engine_missing"),
                    QStringLiteral("the engine %1 could not be started").arg(_options.program));
        return;
    }
    // Shared with a sample under way, which may outlive this run; let go
    // from the event loop, never inside the reply's own signal.
    _api = std::shared_ptr<V2rayApi>(new V2rayApi(_ports.api, _timing.apiLimit),
                                     [](V2rayApi *api) { api->deleteLater(); });
    qCInfo(lcEngine).noquote() << "engine: started, pid" << _process->pid() << "-"
                               << _plan.tunnelTags.size() << "nodes, first"
                               << _plan.tunnelTags.first();
    reply.success();
    _sendStatus(QStringLiteral("connecting"));
    // Not awaited: the probing runs on its own and reports through status events.
    _awaitFirstRequest(generation);
}

void V2rayEngine::_stop(const std::optional<HoldAllowance> &hold)
{
    _generation.next();
    _tearDown();
    // Without the kill switch a holding stop is a plain one: traffic goes direct.
    const bool holding = hold && _killSwitch;
    if (_systemProxy && !holding)
        _systemProxy->restore();
    TrafficGuard *guard = _options.trafficGuard;
    if (!guard)
        return;
    // A hold lets out the engine's traffic to the last nodes plus TCP to the addresses the
    // allowance gives.
    if (!(holding ? guard->hold(_nodes, *hold) : guard->release()))
        qCInfo(lcEngine) << "engine: the firewall could not be set";
}

QCoro::Task<> V2rayEngine::_awaitFirstRequest(Generation::Token generation)
{
    QPointer<V2rayEngine> self(this);
    QElapsedTimer clock;
    clock.start();
    const std::chrono::milliseconds limit = _timing.connectLimit;
    while (true) {
        // Each probe gets at most what is left. With connectLimit 10000 ms, after 8500 ms the
        // probe gets min(1500, probeLimit).
        const auto left = limit - std::chrono::milliseconds(clock.elapsed());
        if (left <= 0ms)
            break;
        // Only the first node's probe port counts for coming on.
        const auto delay = co_await probeThroughProxy(_ports.probes.first(), _plan.probeUrl,
                                                      std::min(left, _timing.probeLimit));
        // After each await the host may be gone or a newer run started; either way nothing is
        // touched.
        if (!self || !_generation.isCurrent(generation))
            co_return;
        if (delay) {
            _on = true;
            _lastProbes = {QVariantMap{{QStringLiteral("tag"), _plan.tunnelTags.first()},
                                       {QStringLiteral("delayMs"), *delay}}};
            TrafficGuard *guard = _options.trafficGuard;
            // A failed capture counts as a drop, never as an unguarded run.
            if (guard && !guard->capture(_nodes, {_ports.transparent, _ports.transparentIpv6},
                                         _killSwitch)) {
                _fail(QStringLiteral("the firewall could not capture the machine's traffic"));
                co_return;
            }
            // Failing to set the desktop's proxy is only logged; the tunnel still counts as on.
            if (_systemProxy && !_systemProxy->apply({loopback, _ports.socks, _ports.http}))
                qCInfo(lcEngine).noquote()
                    << "engine: the desktop's proxy settings could not be pointed at"
                    << _ports.socks << "- applications must be set by hand";
            qCInfo(lcEngine) << "engine: on, first request through in" << *delay << "ms;"
                             << "socks" << _ports.socks << "http" << _ports.http;
            _sendStatus(QStringLiteral("on"));
            _sinceLastSample.start();
            _statsTimer.start();
            _probeTimer.start();
            // Runs one probe round at once rather than a full probePeriod later.
            _probeRound(generation);
            co_return;
        }
        co_await QCoro::sleepFor(retryPause);
        if (!self || !_generation.isCurrent(generation))
            co_return;
    }
    _fail(QStringLiteral("no request got through within the connect limit"));
}

QCoro::Task<> V2rayEngine::_sampleStats(Generation::Token generation)
{
    // _sampling keeps ticks from overlapping queries; _api is null between runs.
    if (_sampling || !_api)
        co_return;
    QPointer<V2rayEngine> self(this);
    // The local copy keeps the API object alive through the await even if a teardown resets _api.
    const std::shared_ptr<V2rayApi> api = _api;
    _sampling = true;
    const auto counters = co_await api->queryStats(QStringLiteral("outbound>>>"));
    if (!self)
        co_return;
    // Reset only while the host lives; _tearDown resets it too for a newer run.
    _sampling = false;
    if (!_generation.isCurrent(generation) || !_on)
        co_return;
    const qint64 previousUp = _uploadBytes;
    const qint64 previousDown = _downloadBytes;
    // A sample the API missed repeats the last counts, so the speeds read 0
    // rather than jump.
    if (counters) {
        qint64 up = 0;
        qint64 down = 0;
        for (const QString &tag : std::as_const(_plan.tunnelTags)) {
            const QString prefix =
                QStringLiteral("outbound>>>") + tag + QStringLiteral(">>>traffic>>>");
            // A missing counter reads 0, and a negative one is clamped to 0.
            up += std::max<qint64>(0, counters->value(prefix + QStringLiteral("uplink")));
            down += std::max<qint64>(0, counters->value(prefix + QStringLiteral("downlink")));
        }
        // Totals never go down, so speeds are never negative. For example, a previous total of
        // 5000 and a sample of 4000 keep 5000, and the speed is 0.
        _uploadBytes = std::max(_uploadBytes, up);
        _downloadBytes = std::max(_downloadBytes, down);
    }
    // The elapsed milliseconds have a floor of 1 so the division never hits zero. For example,
    // 1000 ms and a rise from 10000 to 60000 bytes gives 50000 bytes per second.
    const double seconds = std::max<qint64>(_sinceLastSample.restart(), 1) / 1000.0;
    QVariantMap event;
    event.insert(QStringLiteral("uploadBytes"), _uploadBytes);
    event.insert(QStringLiteral("downloadBytes"), _downloadBytes);
    event.insert(QStringLiteral("uploadSpeed"), double(_uploadBytes - previousUp) / seconds);
    event.insert(QStringLiteral("downloadSpeed"), double(_downloadBytes - previousDown) / seconds);
    event.insert(QStringLiteral("urltestResults"), _lastProbes);
    _messenger->sendEvent(statsChannel, event);
}

QCoro::Task<> V2rayEngine::_probeRound(Generation::Token generation)
{
    // A round still running makes the next tick do nothing.
    if (_probing)
        co_return;
    QPointer<V2rayEngine> self(this);
    _probing = true;
    // All nodes at once: one slow node must not hold back the others' figures.
    const QStringList tags = _plan.tunnelTags;
    // Every task is made before the first await, so all probes run together; the round lasts as
    // long as the slowest.
    std::vector<QCoro::Task<std::optional<qint64>>> probes;
    for (qsizetype i = 0; i < tags.size(); ++i)
        probes.push_back(
            probeThroughProxy(_ports.probes.at(i), _plan.probeUrl, _timing.probeLimit));
    QVariantList results;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const auto delay = co_await std::move(probes[std::size_t(i)]);
        if (!self)
            co_return;
        results.append(QVariantMap{{QStringLiteral("tag"), tags.at(i)},
                                   {QStringLiteral("delayMs"), delay.value_or(0)}});
    }
    _probing = false;
    if (!_generation.isCurrent(generation) || !_on)
        co_return;
    _lastProbes = results;
    const bool firstAnswered =
        results.value(0).toMap().value(QStringLiteral("delayMs")).toLongLong() > 0;
    // With missedRoundsToDrop at 2, one miss makes 1 and a second makes 2, which drops the tunnel;
    // any answer in between resets the count to 0.
    _missedRounds = firstAnswered ? 0 : _missedRounds + 1;
    if (_missedRounds >= _timing.missedRoundsToDrop)
        _fail(QStringLiteral("the node %1 stopped answering").arg(tags.first()));
}

void V2rayEngine::_onEngineExited(const QString &lastLine)
{
    qCInfo(lcEngine).noquote() << "engine: ended -"
                               << (lastLine.isEmpty() ? QStringLiteral("no reason given")
                                                      : lastLine);
    _fail(QStringLiteral("the engine ended"));
}

void V2rayEngine::_fail(const QString &why)
{
    qCInfo(lcEngine).noquote() << "engine: error -" << why;
    // The generation moves first, so coroutines of the dropped run stop publishing.
    _generation.next();
    _tearDown();
    // With the kill switch on, the desktop keeps pointing at the dead port,
    // so applications that follow it fail instead of going direct.
    if (_systemProxy && !_killSwitch)
        _systemProxy->restore();
    // Guard failure here is only logged, inside _guardWhileDown; the drop happens either way.
    _guardWhileDown();
    _sendStatus(QStringLiteral("error"));
}

void V2rayEngine::_tearDown()
{
    _statsTimer.stop();
    _probeTimer.stop();
    _on = false;
    _sampling = false;
    _probing = false;
    _missedRounds = 0;
    _api.reset();
    if (_process) {
        // Disconnecting first means nothing more from the old process reaches this host.
        _process->disconnect(this);
        _process->stop();
        // Inside its own signal when the engine ended by itself.
        _process.release()->deleteLater();
    }
    // _plan and _nodes stay, so a hold after a drop still knows the last nodes; the port getters
    // read 0.
    _ports = {};
    _uploadBytes = _downloadBytes = 0;
    _lastProbes.clear();
}

void V2rayEngine::_sendStatus(const QString &status)
{
    _messenger->sendEvent(statusChannel, status);
}
