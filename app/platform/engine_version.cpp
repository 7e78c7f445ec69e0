/*
 * Runs the engine program with the single argument "-version" as a coroutine and turns the first
 * line it prints into escaped text. Any failure to start, a run past the limit, a crash, a nonzero
 * exit code or an empty first line gives nothing.
 */
#include "platform/engine_version.h"

#include "util/printable.h"

#include <QProcess>
#include <qcoroprocess.h>

namespace {

// Only this many bytes of output are read, so a program that prints without end cannot grow the
// buffer.
constexpr qint64 outputLimit = 4096;
constexpr qsizetype lineLimit = 200;

} // namespace

QCoro::Task<std::optional<QString>> engineVersion(QString program, std::chrono::milliseconds limit)
{
    if (program.isEmpty())
        co_return std::nullopt;
    QProcess process;
    // Some programs print their version on standard error, so both channels go into the one stream
    // read below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments({QStringLiteral("-version")});
    const bool started = co_await qCoro(process).start(QIODevice::ReadOnly, limit);
    if (!started)
        co_return std::nullopt;
    // The limit counts separately for starting and for finishing, so a whole run can take up to
    // twice limit.
    const bool finished = co_await qCoro(process).waitForFinished(limit);
    if (!finished) {
        process.kill();
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    const QString output = QString::fromUtf8(process.read(outputLimit));
    // A "\r\n" ending leaves a "\r" after section(), which trimmed() removes.
    const QString line = output.section(QLatin1Char('\n'), 0, 0).trimmed().left(lineLimit);
    if (line.isEmpty())
        co_return std::nullopt;
    co_return printable(line);
}
