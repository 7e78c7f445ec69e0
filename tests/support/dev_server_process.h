#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>

// One answer of the devserver: status, body and the body read as JSON.
struct DevServerAnswer {
    int status = 0;
    QJsonObject json;
    QByteArray body;
};

// The devserver as a child process on a free port, over a data folder the
// caller owns, with its console kept so a test can see what it printed.
// Requests wait in a nested event loop, so the rest of the test's event loop
// keeps running meanwhile.
class DevServerProcess {
public:
    enum class Latency { plain, shaped };

    DevServerProcess(QString program, QString dataDir);
    ~DevServerProcess();

    // True once the server says where it listens (within 10 s).
    bool start(const QStringList &extra = {}, Latency latency = Latency::plain);
    void stop();
    // Starts later with this many open files at most (soft and hard limit).
    void limitOpenFiles(int count) { _openFileLimit = count; }
    // Starts later with this environment rather than the test's own.
    void setEnvironment(const QProcessEnvironment &environment)
    {
        _process.setProcessEnvironment(environment);
    }
    qint64 processId() const { return _process.processId(); }

    // "http://127.0.0.1:<port>" once started.
    QString baseUrl() const { return _base; }
    // Everything printed so far.
    QByteArray console();
    // What was printed since the last take, no longer kept: a long run reads
    // the console this way so that it does not grow with the run.
    QByteArray takeConsole();

    DevServerAnswer send(const QByteArray &method, const QString &path,
                         const QJsonObject &body = {}, const QString &token = {});
    // The last sign-up code of the e-mail from the admin surface, or "".
    QString code(const QString &email);

private:
    QString _program;
    QString _dataDir;
    QProcess _process;
    QByteArray _console;
    QString _base;
    int _openFileLimit = 0;
    QNetworkAccessManager _network;
};
