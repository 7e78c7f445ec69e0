/*
 * Runs the engine as a child process that gets its configuration on standard input, and turns its
 * merged output into log lines. start stops any earlier run, clears the kept output, launches the
 * program, then writes the configuration and closes the pipe. stop terminates the child and kills
 * it after the grace period. The finished handler flushes any unterminated output into the last
 * line and emits exitedOnItsOwn only when _stopping was not set by stop.
 */
#include "platform/engine/engine_process.h"

#include "platform/engine/engine_log.h"
#include "util/printable.h"

#include <csignal>
#include <sys/prctl.h>

namespace {

constexpr qsizetype maxLineBytes = 512;
constexpr qsizetype maxPendingBytes = 64 * 1024;

} // namespace

EngineProcess::EngineProcess(QString program, QStringList arguments, QObject *parent)
    : QObject(parent)
    , _program(std::move(program))
    , _arguments(std::move(arguments))
{
    _process.setProcessChannelMode(QProcess::MergedChannels);
    // This runs in the child between fork and exec. If the parent died before the death signal was
    // set, the child has already been given parent id 1, so it exits instead of running without an
    // owner.
    _process.setChildProcessModifier([] {
        // Dies with the app; if the app is already gone, do not start at all.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() == 1)
            ::_exit(1);
    });
    connect(&_process, &QProcess::readyReadStandardOutput, this, &EngineProcess::_readOutput);
    connect(&_process, &QProcess::finished, this, [this] {
        _readOutput();
        if (!_pending.isEmpty()) {
            _lastLine = printable(QString::fromUtf8(_pending.left(maxLineBytes)));
            _pending.clear();
        }
        if (_stopping)
            return;
        if (_process.exitStatus() == QProcess::CrashExit)
            _lastLine = QStringLiteral("killed by signal %1").arg(_process.exitCode());
        qCInfo(lcEngine).noquote() << "engine: exited on its own, code" << _process.exitCode();
        emit exitedOnItsOwn(_lastLine);
    });
}

EngineProcess::~EngineProcess()
{
    // Disconnecting first keeps the finished handler from running during destruction; the child
    // then gets 200 ms to end before it is killed.
    _process.disconnect(this);
    stop(200);
}

bool EngineProcess::start(const QByteArray &configuration)
{
    stop();
    _stopping = false;
    _pending.clear();
    _lastLine.clear();
    _process.start(_program, _arguments);
    if (!_process.waitForStarted(5000)) {
        qCInfo(lcEngine).noquote() << "engine: could not start" << printable(_program) << "-"
                                   << printable(_process.errorString());
        return false;
    }
    _process.write(configuration);
    _process.closeWriteChannel();
    return true;
}

void EngineProcess::stop(int graceMs)
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _stopping = true;
    _process.terminate();
    if (!_process.waitForFinished(graceMs)) {
        _process.kill();
        _process.waitForFinished(1000);
    }
}

void EngineProcess::_readOutput()
{
    _pending += _process.readAllStandardOutput();
    qsizetype end;
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QString line =
            printable(QString::fromUtf8(_pending.left(std::min(end, maxLineBytes))));
        _pending.remove(0, end + 1);
        if (line.trimmed().isEmpty())
            continue;
        _lastLine = line;
        qCInfo(lcEngine).noquote() << "engine says:" << line;
    }
    // A line with no end in sight is cut rather than held without bound.
    if (_pending.size() > maxPendingBytes)
        _pending.clear();
}
