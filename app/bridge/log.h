#pragma once

#include <QFile>
#include <QString>
#include <QTime>
#include <memory>

// The always-on diagnostic log: one line per event to standard output and to
// ~/.velquin/velquin.log, which each run starts afresh. It never throws and
// never blocks on anything but a small synchronous append.

// Writes "[HH:MM:SS.mmm] [tag] message" through the process-wide log.
void logLine(const QString &tag, const QString &message);

// The local wall-clock time as HH:MM:SS.mmm.
QString _ts();
QString formatLogTime(const QTime &time);

// Opens the log file under $HOME and writes the start-of-run banner, replacing
// what the previous run left. Yields nothing when that is impossible.
std::unique_ptr<QFile> _openLogFile();

// The log's state: whether opening was attempted and the open file. The
// process has one (behind logLine); tests make their own.
class DiagnosticLog {
public:
    void write(const QString &tag, const QString &message);

private:
    bool _openAttempted = false;
    std::unique_ptr<QFile> _file;
};
