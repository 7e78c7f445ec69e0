/*
 * Runs one v2ray child per run and keeps its inbound's users in step with NodeCredentials. start
 * picks the ports, feeds the configuration on standard input and then follows the credentials.
 * _followCredentials applies one add or remove at a time through V2rayApi and retries on a timer.
 * stop and _ended both end in _endRun, which bumps the run number so that answers for a finished
 * run are dropped.
 */
#include "node_engine.h"

#include "console.h"
#include "node_credentials.h"
#include "node_engine_config.h"
#include "platform/engine/v2ray_api.h"
#include "tcp_connections.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <utility>

namespace {

using namespace std::chrono_literals;

// Each control API call gives up after this long; retryPeriod is the pause before following the
// credentials again after a failed call.
constexpr auto apiLimit = 3s;
constexpr auto retryPeriod = 500ms;
constexpr int startMilliseconds = 5000;
constexpr int stopMilliseconds = 3000;
// Engine output is logged in pieces of at most this many bytes, so a line with no newline cannot
// grow the buffer without end.
constexpr qint64 maxLineBytes = 1024;

// A port on 127.0.0.1 nobody listens on: the wanted one when free, else any.
quint16 freePort(quint16 wanted)
{
    QTcpServer probe;
    if ((wanted != 0 && probe.listen(QHostAddress::LocalHost, wanted)) ||
        probe.listen(QHostAddress::LocalHost, 0))
        return probe.serverPort();
    return 0;
}

} // namespace

NodeEngine::NodeEngine(QString region, QString program, QString sendThrough,
                       NodeCertificate certificate, NodeCredentials &credentials, QObject *parent)
    : NodeServer(parent)
    , _region(std::move(region))
    , _program(std::move(program))
    , _sendThrough(std::move(sendThrough))
    , _certificate(std::move(certificate))
    , _credentials(credentials)
{
    _retry.setSingleShot(true);
    _retry.setInterval(retryPeriod);
    connect(&_retry, &QTimer::timeout, this, [this] { _followCredentials(); });
    connect(&_credentials, &NodeCredentials::changed, this, [this] { _followCredentials(); });
}

NodeEngine::~NodeEngine()
{
    stop();
}

bool NodeEngine::start(quint16 wantedPort)
{
    if (running())
        return true;
    // A restart asks for the previous run's port first, so clients keep the address they were
    // given.
    const quint16 port = freePort(_port != 0 ? _port : wantedPort);
    if (port == 0)
        return false;
    // The API client lives as long as the node, so a call in flight always
    // ends by its own limit; a new one is made only when its port is taken.
    const quint16 apiPort = freePort(_apiPort);
    if (apiPort == 0)
        return false;
    if (apiPort != _apiPort) {
        _apiPort = apiPort;
        _api = new V2rayApi(_apiPort, apiLimit, this);
    }
    _port = port;

    _process = new QProcess(this);
    _process->setProgram(_program);
    _process->setArguments({QStringLiteral("-config"), QStringLiteral("stdin:")});
    _process->setProcessChannelMode(QProcess::MergedChannels);
    // No engine outlives the server, however the server ends.
    _process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    connect(_process, &QProcess::readyReadStandardOutput, this, &NodeEngine::_printOutput);
    connect(_process, &QProcess::finished, this, &NodeEngine::_ended);
    // The run starts with a snapshot of the valid credentials, written into the configuration;
    // later changes go through the API.
    _users = _credentials.valid();
    ++_run;
    _process->start();
    if (!_process->waitForStarted(startMilliseconds)) {
        consoleLine(QStringLiteral("node %1: %2 did not start").arg(_region, _program));
        stop();
        return false;
    }
    _process->write(nodeEngineConfig({_port, _apiPort, _sendThrough, _certificate, _users}));
    // Closing the write channel gives the engine end of input, so it stops reading configuration.
    _process->closeWriteChannel();
    _followCredentials();
    return true;
}

void NodeEngine::stop()
{
    QProcess *process = std::exchange(_process, nullptr);
    if (process) {
        // Disconnecting first keeps finished from reaching _ended, which would otherwise print and
        // delete the process a second time.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(stopMilliseconds);
        delete process;
    }
    _endRun();
}

bool NodeEngine::waitUntilServing(QDeadlineTimer deadline)
{
    while (_process && !deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, _port);
        if (probe.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000))))
            return true;
        // Also notices the engine ending, which clears _process.
        if (_process->waitForFinished(25))
            return false;
    }
    return false;
}

bool NodeEngine::running() const
{
    return _process && _process->state() != QProcess::NotRunning;
}

int NodeEngine::connectionCount() const
{
    return running() ? establishedOn(_port) : 0;
}

bool NodeEngine::accepts(const QString &name) const
{
    return _users.contains(name);
}

QCoro::Task<std::optional<QHash<QString, qint64>>> NodeEngine::takeUserCounters()
{
    // Queries every counter under the user prefix with the reset flag set, so each take holds only
    // the bytes since the previous one.
    if (!running())
        co_return std::nullopt;
    co_return co_await _api->queryStats(QStringLiteral("user>>>"), true);
}

QCoro::Task<> NodeEngine::_followCredentials()
{
    // Only one follow loop runs at a time; a change that arrives meanwhile is still picked up,
    // because each pass rereads the wanted set.
    if (_following || !running())
        co_return;
    _following = true;
    const QPointer<NodeEngine> self(this);
    // Each await may outlive this object or the run; the pointer and the run number, checked after
    // every await, tell whether to go on.
    const quint64 run = _run;
    const QString tag = QLatin1String(nodeInboundTag);
    for (;;) {
        const QHash<QString, QString> &wanted = _credentials.valid();
        std::optional<QString> added;
        // Added covers both a new name and a name whose id differs from the inbound's. Additions
        // go first, and removals are looked for only when none is left.
        for (auto it = wanted.cbegin(); it != wanted.cend() && !added; ++it)
            if (_users.value(it.key()) != it.value())
                added = it.key();
        std::optional<QString> removed;
        for (auto it = _users.cbegin(); it != _users.cend() && !added && !removed; ++it)
            if (!wanted.contains(it.key()))
                removed = it.key();
        if (!added && !removed)
            break;
        bool done = false;
        if (added) {
            const QString id = wanted.value(*added);
            done = co_await _api->addVlessUser(tag, *added, id);
            if (!self || run != _run)
                co_return;
            if (done)
                _users.insert(*added, id);
        } else {
            done = co_await _api->removeUser(tag, *removed);
            if (!self || run != _run)
                co_return;
            if (done)
                _users.remove(*removed);
        }
        // A failed call stops the loop, and the whole comparison runs again after retryPeriod.
        // usersSettled still fires, so waiters can recheck.
        if (!done) {
            _retry.start();
            break;
        }
    }
    _following = false;
    emit usersSettled();
}

void NodeEngine::_printOutput()
{
    // Reads whole lines, and also cuts off a piece when maxLineBytes bytes have no newline; a
    // shorter partial line waits for more output.
    while (_process->canReadLine() || _process->bytesAvailable() >= maxLineBytes) {
        const QByteArray line = _process->readLine(maxLineBytes + 1).trimmed();
        if (!line.isEmpty())
            consoleLine(QStringLiteral("node %1 engine: %2").arg(_region, QString::fromUtf8(line)));
    }
}

void NodeEngine::_ended()
{
    _printOutput();
    consoleLine(QStringLiteral("node %1: the engine ended (exit code %2); "
                               "POST /admin/nodes/%1/start starts it again")
                    .arg(_region)
                    .arg(_process->exitCode()));
    // deleteLater rather than delete, because this runs from the process's own finished signal.
    std::exchange(_process, nullptr)->deleteLater();
    _endRun();
}

void NodeEngine::_endRun()
{
    // A call in flight for the ended run finds the run number changed and
    // drops its answer.
    _users.clear();
    ++_run;
    _following = false;
    _retry.stop();
    emit usersSettled();
}
