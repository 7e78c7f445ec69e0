/*
 * main points HOME at a temporary directory, parses and clamps the options and hands them to
 * Endurance. Its run() starts a devserver and the Providers, signs up, stays connected for a soak,
 * then runs the three blocks of cycles and a final disconnect. Every step drives the connection
 * controller with toggle() and waits on its phase through waitUntil, which spins the event loop.
 * Two signal handlers set up in _start keep the state the cycles judge by: _phases, which gains an
 * entry only when the phase differs from the last one, and _goodProbes. A missed phase is logged
 * by _miss, which then tries to return the client to off through _recover before the next cycle.
 */
#include "await_task.h"
#include "dev_server_process.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_storage.h"
#include "models/node_selection.h"
#include "platform/channels/channel_messenger.h"
#include "platform/engine/simulated_engine.h"
#include "process_sample.h"
#include "recording_login_item.h"
#include "services/auth_api.h"
#include "services/device_identity.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

// main clamps each of these after parsing; the defaults here match the command-line defaults.
struct Options {
    QString devserver;
    int connectedSeconds = 60;
    int cycles = 300;
    int failovers = 100;
    int drops = 50;
    int sampleSeconds = 10;
    // Passed to the devserver as --access-ttl; at 30 s, tokens issued at sign-in expire well
    // within the 60 s soak.
    int accessTtl = 30;
};

// One kind of cycle: how long each took and which missed their phase.
struct Block {
    QString name;
    QList<qint64> ms;
    QStringList misses;
    // Drops the client gave up on, brought back by one press of the button.
    int pressed = 0;
};

void say(const QString &line)
{
    // Standard error carries the figures, leaving standard output to the client's diagnostic log.
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
}

QString phaseName(VpnPhase phase)
{
    switch (phase) {
    case VpnPhase::off:
        return QStringLiteral("off");
    case VpnPhase::connecting:
        return QStringLiteral("connecting");
    case VpnPhase::on:
        return QStringLiteral("on");
    }
    // A value outside the three phases prints as an empty string.
    return {};
}

// Runs the event loop until done() holds or the limit passes.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(limit);
    QEventLoop loop;
    QTimer poll;
    // done() is checked every 20 ms, so a state that holds only between two polls can pass unseen;
    // with a done() that is always false, the call is a pause that keeps events flowing.
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Reports done() afresh, so a condition met right at the deadline still counts.
    return done();
}

qint64 percentile(QList<qint64> values, double share)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is share × (n - 1), rounded down: 300 times give element 149 for the median and
    // 284 for p95.
    return values.at(qsizetype(share * double(values.size() - 1)));
}

// The client's holders against the devserver and the simulated engine:
// connected for a while, then cycles of connect/disconnect, failover and
// drop-and-reconnect, with memory and descriptors sampled along the way.
class Endurance {
public:
    // Members are initialised in declaration order, so _options and _data are ready before _server
    // takes the program path and the temporary directory.
    explicit Endurance(Options options)
        : _options(std::move(options))
        , _server(_options.devserver, _data.path())
    {
    }

    int run();

private:
    bool _start();
    bool _signIn();
    void _soak();
    void _connectCycles(Block &block);
    void _failoverCycles(Block &block);
    void _dropCycles(Block &block);
    void _summary(const QList<Block> &blocks);

    ConnectionController *_controller() { return _providers->connectionProvider(); }
    VpnPhase _phase() { return _controller()->state().phase; }
    bool _waitPhase(VpnPhase phase, std::chrono::milliseconds limit)
    {
        return waitUntil([&] { return _phase() == phase; }, limit);
    }
    bool _connect();
    void _recover();
    void _miss(Block &block, int cycle, const QString &what);
    // The region whose listener holds the engine's tunnel, or "".
    QString _tunnelRegion();
    bool _admin(const QString &region, const QString &action);
    void _sample(const QString &label);
    void _countDisconnects();

    Options _options;
    QTemporaryDir _data;
    DevServerProcess _server;
    ChannelMessenger _messenger;
    std::unique_ptr<SimulatedEngine> _engine;
    InMemorySecureStorage _storage;
    InMemoryPreferences _preferences;
    RecordingLoginItem _loginItem;
    // Declared after the messenger, storage, preferences and login item it is given, so it is
    // destroyed before them.
    std::unique_ptr<Providers> _providers;
    // Every phase the controller published, in order.
    QList<VpnPhase> _phases;
    QElapsedTimer _clock;
    QList<ProcessSample> _samples;
    // Statistics events that carried a successful probe.
    int _goodProbes = 0;
    // The statuses the backend gave the client's disconnects.
    QMap<int, int> _disconnects;
};

// Misses do not change the exit code: it is 1 only when _start or _signIn fails.
int Endurance::run()
{
    _clock.start();
    if (!_start() || !_signIn())
        return 1;
    _sample(QStringLiteral("signed in"));
    _soak();
    QList<Block> blocks{{QStringLiteral("connect/disconnect"), {}, {}, 0},
                        {QStringLiteral("failover"), {}, {}, 0},
                        {QStringLiteral("drop/reconnect"), {}, {}, 0}};
    _connectCycles(blocks[0]);
    _failoverCycles(blocks[1]);
    _dropCycles(blocks[2]);
    // A block can end connected, after a failover or drop cycle, so the run disconnects before the
    // counts are taken.
    if (_phase() == VpnPhase::on) {
        _controller()->toggle();
        _waitPhase(VpnPhase::off, 15s);
    }
    // A two-second pause lets the background disconnect reach the devserver before its console is
    // read.
    waitUntil([] { return false; }, 2s);
    _countDisconnects();
    _sample(QStringLiteral("end"));
    _summary(blocks);
    return 0;
}

// Starts a devserver with four nodes, the count _signIn waits for, then the simulated engine and
// the Providers, and hooks up the two handlers that record phases and good probes.
bool Endurance::_start()
{
    // The simulated engine holds plain TCP tunnels: echo nodes serve it.
    if (!_data.isValid() ||
        !_server.start({QStringLiteral("--nodes"), QStringLiteral("4"),
                        QStringLiteral("--access-ttl"), QString::number(_options.accessTtl),
                        QStringLiteral("--echo-nodes")})) {
        say(QStringLiteral("the devserver did not start: ") + _options.devserver);
        return false;
    }
    SimulatedEngine::Timing engineTiming;
    engineTiming.probeLimit = 1s;
    engineTiming.connectLimit = 3s;
    _engine = std::make_unique<SimulatedEngine>(&_messenger, engineTiming);

    Platform platform;
    platform.messenger = &_messenger;
    platform.secureStorage = &_storage;
    platform.preferences = &_preferences;
    platform.loginItem = &_loginItem;
    platform.apiBaseUrl = QUrl(_server.baseUrl());
    platform.webBaseUrl = QUrl(_server.baseUrl());
    platform.packageVersion = QStringLiteral("0.1.0");
    platform.hostName = QStringLiteral("endurance");
    // The watchdog judges every second, so a failover takes seconds, not a
    // quarter of a minute; everything else keeps the product's values.
    platform.timing.watchdogPeriod = 1s;
    platform.timing.statsFlowing = 3s;
    platform.timing.staleProbes = 5s;
    platform.timing.connectAttempt = 10s;
    platform.timing.nodesRefreshGuard = 500ms;
    platform.timing.probeAttempt = 1s;
    _providers = std::make_unique<Providers>(platform);
    // The controller is the context; an entry is added only on a change, so repeated notices
    // within one phase leave a single entry and each entry marks a transition.
    QObject::connect(_controller(), &ConnectionController::changed, _controller(), [this] {
        if (_phases.isEmpty() || _phases.constLast() != _phase())
            _phases.append(_phase());
    });
    VpnStatsHolder *stats = _providers->vpnStatsProvider();
    QObject::connect(stats, &VpnStatsHolder::changed, stats, [this, stats] {
        // A null state counts as no results, and one result with a positive delay is enough to
        // count the event.
        const QList<UrltestResult> results =
            stats->state() ? stats->state()->urltestResults : QList<UrltestResult>{};
        if (std::any_of(results.cbegin(), results.cend(),
                        [](const UrltestResult &result) { return result.delayMs > 0; }))
            ++_goodProbes;
    });
    say(QStringLiteral("devserver %1, access tokens live %2 s")
            .arg(_server.baseUrl())
            .arg(_options.accessTtl));
    return true;
}

bool Endurance::_signIn()
{
    const QString email = QStringLiteral("endurance@example.com");
    const QString password = QStringLiteral("tunnel-lizard");
    AuthNotifier *auth = _providers->authProvider();
    // Each call is awaited before the next, so sendCode has run when _server.code(email) is read;
    // any std::exception on the way makes the run fail as a sign-up failure.
    try {
        AuthApi api(_server.baseUrl());
        awaitTask(api.sendCode(email));
        const DeviceMeta device = awaitTask(_providers->deviceIdentityProvider()->meta());
        const AuthTokens tokens =
            awaitTask(api.registerAccount(email, _server.code(email), password, device), 30s);
        awaitTask(auth->saveTokens(tokens));
    } catch (const std::exception &error) {
        say(QStringLiteral("sign-up failed: ") + QString::fromUtf8(error.what()));
        return false;
    }
    NodesNotifier *nodes = _providers->nodesProvider();
    // Exactly four, the count passed as --nodes.
    if (!waitUntil([nodes] { return nodes->nodes().size() == 4; }, 30s)) {
        say(QStringLiteral("the catalogue did not load"));
        return false;
    }
    return true;
}

bool Endurance::_connect()
{
    // A toggle, so callers use this only from off; from on it would disconnect, and the wait for
    // on would fail.
    _controller()->toggle();
    return _waitPhase(VpnPhase::on, 20s);
}

void Endurance::_soak()
{
    if (!_connect()) {
        say(QStringLiteral("soak: could not connect"));
        return;
    }
    // Entries from here on belong to the soak; since each entry is a transition, an on →
    // connecting → on hiccup adds two entries and counts as one interruption.
    const qsizetype mark = _phases.size();
    _sample(QStringLiteral("connected"));
    const QDeadlineTimer end(std::chrono::seconds(_options.connectedSeconds));
    while (!end.hasExpired()) {
        // Each wait is the sample period or whatever remains: 25 s with 10 s samples waits 10, 10,
        // then 5 s, with a sample after each.
        const auto step = std::min<qint64>(_options.sampleSeconds * 1000, end.remainingTime());
        waitUntil([] { return false; }, std::chrono::milliseconds(step));
        _sample(QStringLiteral("soak"));
    }
    const qsizetype interruptions = std::count_if(_phases.cbegin() + mark, _phases.cend(),
                                                  [](VpnPhase p) { return p != VpnPhase::on; });
    say(QStringLiteral("soak: %1 s connected, %2 interruptions")
            .arg(_options.connectedSeconds)
            .arg(interruptions));
    _controller()->toggle();
    if (!_waitPhase(VpnPhase::off, 15s))
        say(QStringLiteral("soak: the disconnect did not end in off"));
    // The backend disconnect runs in the background.
    waitUntil([] { return false; }, 2s);
    _countDisconnects();
}

void Endurance::_connectCycles(Block &block)
{
    // About ten samples per block: 300 cycles sample every 30th, and fewer than 20 cycles sample
    // every one.
    const int every = std::max(1, _options.cycles / 10);
    for (int i = 1; i <= _options.cycles; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!_connect()) {
            // Missed cycles add no time, so the block's figures cover completed cycles only; _miss
            // has already tried to bring the client back to off.
            _miss(block, i, QStringLiteral("on after connect"));
            continue;
        }
        _controller()->toggle();
        if (!_waitPhase(VpnPhase::off, 15s)) {
            _miss(block, i, QStringLiteral("off after disconnect"));
            continue;
        }
        // The time spans the whole cycle: connect, on, disconnect and off.
        block.ms.append(timer.elapsed());
        if (i % every == 0) {
            // Disconnect statuses are counted at each sample as well as at the end.
            _countDisconnects();
            _sample(QStringLiteral("%1 %2").arg(block.name).arg(i));
        }
    }
}

void Endurance::_failoverCycles(Block &block)
{
    const int every = std::max(1, _options.failovers / 10);
    SelectedNodeController *selection = _providers->selectedNodeCodeProvider();
    for (int i = 1; i <= _options.failovers; ++i) {
        // Connects only when not already on, since a passed cycle leaves the tunnel up.
        if (_phase() != VpnPhase::on && !_connect()) {
            _miss(block, i, QStringLiteral("on before the failover"));
            continue;
        }
        const QString first = _tunnelRegion();
        const qsizetype mark = _phases.size();
        QElapsedTimer timer;
        timer.start();
        _admin(first, QStringLiteral("down"));
        // The selection code is compared with the region name: success needs a concrete node other
        // than the downed one, phase on, and a pass through connecting since the mark, so a change
        // of selection without a reconnect does not count.
        const bool moved = waitUntil(
            [&] {
                const QString code = selection->state();
                return code != smartSelectCode && code != first && _phase() == VpnPhase::on &&
                       _phases.mid(mark).contains(VpnPhase::connecting);
            },
            20s);
        // Timed before the node comes back, so restoring it is not part of the failover.
        const qint64 ms = timer.elapsed();
        const QString second = _tunnelRegion();
        // The node comes back and smart select is chosen again whether or not the cycle passed, so
        // each cycle starts from the same state.
        _admin(first, QStringLiteral("up"));
        selection->select(smartSelectCode);
        // A tunnel still on the first region, or on none, fails the cycle even when the wait
        // succeeded.
        if (!moved || second == first || second.isEmpty()) {
            _miss(block, i, QStringLiteral("on at another node (tunnel at \"%1\")").arg(second));
            continue;
        }
        block.ms.append(ms);
        if (i % every == 0)
            _sample(QStringLiteral("%1 %2").arg(block.name).arg(i));
    }
}

void Endurance::_dropCycles(Block &block)
{
    const int every = std::max(1, _options.drops / 10);
    for (int i = 1; i <= _options.drops; ++i) {
        if (_phase() != VpnPhase::on && !_connect()) {
            _miss(block, i, QStringLiteral("on before the drop"));
            continue;
        }
        const QString region = _tunnelRegion();
        const qsizetype mark = _phases.size();
        QElapsedTimer timer;
        timer.start();
        // Stopping the listener and at once restarting it cuts the tunnel while the node stays
        // available for the reconnect.
        _admin(region, QStringLiteral("stop"));
        _admin(region, QStringLiteral("start"));
        // Settled means at least one new entry, a connecting among the new entries, and a last
        // entry that is on or off, whichever way the reconnect ended.
        const bool settled = waitUntil(
            [&] {
                return _phases.size() > mark && _phases.constLast() != VpnPhase::connecting &&
                       _phases.mid(mark).contains(VpnPhase::connecting);
            },
            20s);
        if (!settled) {
            _miss(block, i, QStringLiteral("a reconnect after the drop"));
            continue;
        }
        // Off after a reconnect means the client gave up; the cycle counts a press and connects by
        // hand, and its time includes that press.
        if (_phase() == VpnPhase::off) {
            ++block.pressed;
            if (!_connect()) {
                _miss(block, i, QStringLiteral("on after a press"));
                continue;
            }
        }
        block.ms.append(timer.elapsed());
        // A good probe on the new tunnel ends the run of reconnects, as it
        // would between a user's drops; without one the fourth drop in a row
        // gives up by design.
        const int probes = _goodProbes;
        if (!waitUntil([&] { return _goodProbes > probes; }, 10s)) {
            _miss(block, i, QStringLiteral("good probe after the reconnect"));
            continue;
        }
        if (i % every == 0)
            _sample(QStringLiteral("%1 %2").arg(block.name).arg(i));
    }
}

void Endurance::_miss(Block &block, int cycle, const QString &what)
{
    const auto &state = _controller()->state();
    // The message is the English text of the controller's state, empty when there is none.
    block.misses.append(
        QStringLiteral("%1 #%2: no %3 (phase %4, message \"%5\")")
            .arg(block.name)
            .arg(cycle)
            .arg(what, phaseName(state.phase), state.messageIn(AppLang::en).value_or(QString())));
    say(QStringLiteral("missed ") + block.misses.constLast());
    _recover();
}

// Waits up to 40 s for connecting to end, then disconnects if on; from off it does nothing, and a
// client still connecting after 40 s is left as it is.
void Endurance::_recover()
{
    waitUntil([this] { return _phase() != VpnPhase::connecting; }, 40s);
    if (_phase() == VpnPhase::on) {
        _controller()->toggle();
        _waitPhase(VpnPhase::off, 15s);
    }
}

QString Endurance::_tunnelRegion()
{
    const QJsonArray nodes = _server.send("GET", QStringLiteral("/admin/nodes"))
                                 .json.value(QStringLiteral("nodes"))
                                 .toArray();
    // The first listed node with at least one connection wins, so the order of the admin listing
    // decides between two.
    for (const QJsonValue &node : nodes) {
        if (node.toObject().value(QStringLiteral("connections")).toInt() >= 1)
            return node.toObject().value(QStringLiteral("region")).toString();
    }
    return {};
}

bool Endurance::_admin(const QString &region, const QString &action)
{
    // True only for a 200 reply.
    return _server.send("POST", QStringLiteral("/admin/nodes/%1/%2").arg(region, action)).status ==
           200;
}

void Endurance::_sample(const QString &label)
{
    const ProcessSample sample = ProcessSample::now();
    // Sample 0 is taken after sign-in and sample 1 once the soak connects; _summary reads index 1
    // as the connected baseline, which is a later sample when the soak fails to connect.
    _samples.append(sample);
    // Elapsed seconds are right-aligned in six places, and the label is left-aligned in 24 by the
    // negative width.
    say(QStringLiteral("%1 s  %2  resident %3 MiB  descriptors %4")
            .arg(_clock.elapsed() / 1000, 6)
            .arg(label, -24)
            .arg(sample.residentMiB, 0, 'f', 1)
            .arg(sample.descriptors));
}

void Endurance::_countDisconnects()
{
    // Static, so compiled once; the capture is the three-digit status logged for each disconnect
    // POST.
    static const QRegularExpression line(QStringLiteral("POST /v1/nodes/\\S+/disconnect (\\d{3})"));
    const QString console = QString::fromUtf8(_server.takeConsole());
    for (auto match = line.globalMatch(console); match.hasNext();)
        ++_disconnects[match.next().captured(1).toInt()];
}

void Endurance::_summary(const QList<Block> &blocks)
{
    say(QString());
    // The header's spacing matches the field widths below: the name left-aligned in 19, then 5, 6,
    // 9, 6 and 7 right-aligned.
    say(QStringLiteral("cycle                 done  missed  median ms  p95 ms  pressed"));
    for (const Block &block : blocks)
        say(QStringLiteral("%1  %2  %3  %4  %5  %6")
                .arg(block.name, -19)
                .arg(block.ms.size(), 5)
                .arg(block.misses.size(), 6)
                .arg(percentile(block.ms, 0.5), 9)
                .arg(percentile(block.ms, 0.95), 6)
                .arg(block.pressed, 7));
    for (const Block &block : blocks)
        for (const QString &miss : block.misses)
            say(QStringLiteral("missed ") + miss);
    if (_samples.size() >= 2) {
        // From the first connection on: start-up and sign-in are not growth.
        const ProcessSample &connected = _samples.at(1);
        const ProcessSample &last = _samples.constLast();
        // The peak spans every sample, start-up included.
        const auto most =
            std::max_element(_samples.cbegin(), _samples.cend(), [](const auto &a, const auto &b) {
                return a.residentMiB < b.residentMiB;
            });
        // Growth or no change gets an explicit plus, while a shrink carries its own minus from the
        // number.
        say(QStringLiteral("resident memory: %1 MiB connected, %2 MiB at the end (%3%4 MiB), "
                           "%5 MiB at most")
                .arg(connected.residentMiB, 0, 'f', 1)
                .arg(last.residentMiB, 0, 'f', 1)
                .arg(last.residentMiB >= connected.residentMiB ? QStringLiteral("+") : QString())
                .arg(last.residentMiB - connected.residentMiB, 0, 'f', 1)
                .arg(most->residentMiB, 0, 'f', 1));
        say(QStringLiteral("descriptors: %1 connected, %2 at the end")
                .arg(connected.descriptors)
                .arg(last.descriptors));
    }
    QStringList answers;
    // QMap iterates by ascending status, so 200 comes before any 4xx, as in "300 x 200".
    for (auto it = _disconnects.cbegin(); it != _disconnects.cend(); ++it)
        answers.append(QStringLiteral("%1 x %2").arg(it.value()).arg(it.key()));
    say(QStringLiteral("backend disconnects answered: ") + answers.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char *argv[])
{
    // The diagnostic log goes below a home of its own, never the user's.
    QTemporaryDir home;
    // Set before QCoreApplication is constructed; the temporary home is removed when main returns.
    qputenv("HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    // Turns off every logging category whose name starts with velquin.engine.
    QLoggingCategory::setFilterRules(QStringLiteral("velquin.engine*=false"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Endurance of the client against the devserver with the simulated engine. The figures go "
        "to standard error, the client's diagnostic log to standard output."));
    parser.addHelpOption();
    // The default program path is fixed at build time through VELQUIN_DEVSERVER_PATH.
    const QCommandLineOption devserver(
        QStringLiteral("devserver"), QStringLiteral("The devserver program."),
        QStringLiteral("path"), QStringLiteral(VELQUIN_DEVSERVER_PATH));
    const QCommandLineOption connected(QStringLiteral("connected"),
                                       QStringLiteral("Seconds to stay connected first (60)."),
                                       QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption cycles(QStringLiteral("cycles"),
                                    QStringLiteral("Connect/disconnect cycles (300)."),
                                    QStringLiteral("count"), QStringLiteral("300"));
    const QCommandLineOption failovers(QStringLiteral("failovers"),
                                       QStringLiteral("Failover cycles (100)."),
                                       QStringLiteral("count"), QStringLiteral("100"));
    const QCommandLineOption drops(QStringLiteral("drops"),
                                   QStringLiteral("Drop-and-reconnect cycles (50)."),
                                   QStringLiteral("count"), QStringLiteral("50"));
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("Seconds between samples while connected (10)."),
                                    QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption ttl(QStringLiteral("access-ttl"),
                                 QStringLiteral("Lifetime of access tokens in seconds (30)."),
                                 QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions({devserver, connected, cycles, failovers, drops, sample, ttl});
    parser.process(app);

    Options options;
    options.devserver = parser.value(devserver);
    // A value that is not a number reads as 0, so a bad --connected becomes 1 s and a bad --cycles
    // skips that block.
    options.connectedSeconds = std::max(1, parser.value(connected).toInt());
    options.cycles = std::max(0, parser.value(cycles).toInt());
    options.failovers = std::max(0, parser.value(failovers).toInt());
    options.drops = std::max(0, parser.value(drops).toInt());
    options.sampleSeconds = std::max(1, parser.value(sample).toInt());
    options.accessTtl = std::max(1, parser.value(ttl).toInt());
    return Endurance(options).run();
}
