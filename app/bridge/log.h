#pragma once

#include <QFile>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <memory>

// The always-on diagnostic log: one line per event to standard output and to
// ~/.velquin/velquin.log, which each run starts afresh. It never throws and
// never blocks on anything but a small synchronous append.

// Where everything the process logs goes: the lines of the diagnostic log and
// the messages of Qt's logging categories (the simulated engine's, for one).
// The process has one sink at a time.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(const QString &tag, const QString &message) = 0;
    virtual void writeQtMessage(QtMsgType type, const QMessageLogContext &context,
                                const QString &text) = 0;
};

// From now on logLine and every Qt message go to sink; nullptr puts back the
// process's diagnostic log. Yields the sink set before (nullptr: the
// diagnostic log). Tests put in their own sink to read what was logged
// without touching any file.
LogSink *setLogSink(LogSink *sink);

// Prints a Qt message where Qt would have printed it without a sink.
void printQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

// Writes "[HH:MM:SS.mmm] [tag] message" through the sink.
void logLine(const QString &tag, const QString &message);

// The local wall-clock time as HH:MM:SS.mmm.
QString _ts();
QString formatLogTime(const QTime &time);

// ~/.velquin/velquin.log, or "" without a home folder.
QString logFilePath();

// Opens the log file under $HOME and writes the start-of-run banner, replacing
// what the previous run left. Yields nothing when that is impossible.
std::unique_ptr<QFile> _openLogFile();

// The diagnostic log itself: whether opening was attempted and the open file.
// The process has one (the sink when no other is set); tests make their own.
// Qt messages are printed as Qt would, never into the file.
class DiagnosticLog : public LogSink {
public:
    void write(const QString &tag, const QString &message) override;
    void writeQtMessage(QtMsgType type, const QMessageLogContext &context,
                        const QString &text) override;

private:
    bool _openAttempted = false;
    std::unique_ptr<QFile> _file;
};
