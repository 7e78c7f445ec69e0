#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// The engine as a child process. The configuration goes in on standard
// input and the pipe is closed at once, so no file ever holds the node's
// credentials. The child is killed by the kernel when this process dies,
// whatever the way, so no engine outlives the app. What the engine prints
// goes to the log line by line, escaped and cut to a sane length; the last
// line is kept to say why it ended.
//
// finished() is emitted once for each run that ends by itself or by stop();
// stop() ends the run within its limit (terminate, then kill) and never
// returns with the child still running. Never throws.
class EngineProcess : public QObject {
    Q_OBJECT
public:
    EngineProcess(QString program, QStringList arguments, QObject *parent = nullptr);
    ~EngineProcess() override;

    // False when the program could not be started (its reason in the log).
    bool start(const QByteArray &configuration);
    void stop(int graceMs = 1000);
    bool running() const { return _process.state() != QProcess::NotRunning; }
    qint64 pid() const { return _process.processId(); }
    QString lastLine() const { return _lastLine; }

signals:
    // The run ended by itself (not through stop()).
    void exitedOnItsOwn(const QString &lastLine);

private:
    void _readOutput();

    QString _program;
    QStringList _arguments;
    QProcess _process;
    QByteArray _pending;
    QString _lastLine;
    bool _stopping = false;
};
