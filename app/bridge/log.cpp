#include "bridge/log.h"

#include "platform/private_folder.h"
#include "util/printable.h"

#include <QDateTime>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {

// Date and time with milliseconds, and three more digits of microseconds when
// the microsecond part is not zero.
QString bannerTime()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    const qint64 micros = sinceEpoch.count() % 1000;
    const auto local = QDateTime::fromMSecsSinceEpoch(sinceEpoch.count() / 1000);
    QString text = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString formatLogTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString _ts()
{
    return formatLogTime(QTime::currentTime());
}

QString logFilePath()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : home + QStringLiteral("/.velquin/velquin.log");
}

std::unique_ptr<QFile> _openLogFile()
{
    const QString path = logFilePath();
    if (path.isEmpty())
        return nullptr;
    // What the app logs (nodes, errors, the account's doings) is the user's alone.
    if (!makeOwnFolderPrivate(QFileInfo(path).path()))
        return nullptr;
    if (!makeOwnFilePrivate(path))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return nullptr;
    const QByteArray banner = QStringLiteral("=== session %1 ===\n").arg(bannerTime()).toUtf8();
    if (file->write(banner) != banner.size())
        return nullptr;
    return file;
}

void DiagnosticLog::write(const QString &tag, const QString &message)
{
    // A value from outside inside a message must not break or forge a line.
    const QByteArray line =
        QStringLiteral("[%1] [%2] %3\n").arg(_ts(), printable(tag), printable(message)).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    if (!_openAttempted) {
        _openAttempted = true;
        _file = _openLogFile();
    }
    if (_file)
        _file->write(line);
}

void DiagnosticLog::writeQtMessage(QtMsgType type, const QMessageLogContext &context,
                                   const QString &text)
{
    // The engine host sits below this layer and speaks through Qt's
    // logging; what it says belongs in the log like any other line.
    if (context.category && qstrcmp(context.category, "velquin.engine") == 0) {
        write(QStringLiteral("Engine"), text);
        return;
    }
    printQtMessage(type, context, text);
}

namespace {

DiagnosticLog &processLog()
{
    static DiagnosticLog log;
    return log;
}

LogSink *currentSink = nullptr;
bool routingQtMessages = false;
// Qt's own printing (or a test framework's), in place before ours.
QtMessageHandler printedByQt = nullptr;

LogSink &sink()
{
    return currentSink ? *currentSink : processLog();
}

void routeQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    sink().writeQtMessage(type, context, text);
}

} // namespace

LogSink *setLogSink(LogSink *sink)
{
    // Qt's messages take the same path from the first sink on.
    if (!routingQtMessages) {
        printedByQt = qInstallMessageHandler(routeQtMessage);
        routingQtMessages = true;
    }
    return std::exchange(currentSink, sink);
}

void printQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (printedByQt) {
        printedByQt(type, context, text);
        return;
    }
    const QByteArray printed = qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
    std::fwrite(printed.constData(), 1, size_t(printed.size()), stderr);
}

void logLine(const QString &tag, const QString &message)
{
    sink().write(tag, message);
}
