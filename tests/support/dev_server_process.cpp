/*
 * Runs the devserver as a child process and talks to it over HTTP. start launches it on port 0 and
 * reads its merged output until it prints the address it listens on. That address becomes the base
 * URL every later send builds on, and stop terminates the process and keeps its last output.
 * Requests run in a nested event loop bounded by a timer, and console output is collected into one
 * buffer that console grows and takeConsole empties.
 */
#include "dev_server_process.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <sys/resource.h>
#include <utility>

DevServerProcess::DevServerProcess(QString program, QString dataDir)
    : _program(std::move(program))
    , _dataDir(std::move(dataDir))
{
}

DevServerProcess::~DevServerProcess()
{
    stop();
}

bool DevServerProcess::start(const QStringList &extra, Latency latency)
{
    _process.setProgram(_program);
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                          _dataDir};
    if (latency == Latency::plain)
        arguments.append(QStringLiteral("--no-latency-shaping"));
    _process.setArguments(arguments + extra);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    // The modifier runs in the child before exec, so the limit binds only the server, both soft
    // and hard.
    if (_openFileLimit > 0)
        _process.setChildProcessModifier([limit = rlim_t(_openFileLimit)] {
            const rlimit files{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &files);
        });
    _process.start();
    static const QRegularExpression ready(QStringLiteral("listening on http://127.0.0.1:(\\d+)"));
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && _process.waitForReadyRead(int(deadline.remainingTime()))) {
        _console += _process.readAll();
        const auto match = ready.match(QString::fromUtf8(_console));
        if (match.hasMatch()) {
            _base = QStringLiteral("http://127.0.0.1:") + match.captured(1);
            return true;
        }
    }
    return false;
}

void DevServerProcess::stop()
{
    if (_process.state() == QProcess::NotRunning)
        return;
    _process.terminate();
    _process.waitForFinished(5000);
    // Read after the process finished so that output printed while shutting down is kept.
    _console += _process.readAll();
}

QByteArray DevServerProcess::console()
{
    _console += _process.readAll();
    return _console;
}

QByteArray DevServerProcess::takeConsole()
{
    // exchange empties the buffer in one step, and the output not yet read is appended to what was
    // taken.
    return std::exchange(_console, {}) + _process.readAll();
}

DevServerAnswer DevServerProcess::send(const QByteArray &method, const QString &path,
                                       const QJsonObject &body, const QString &token)
{
    QNetworkRequest request(QUrl(_base + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QByteArray payload =
        method == "GET" || method == "DELETE" ? QByteArray() : QJsonDocument(body).toJson();
    QNetworkReply *reply = _network.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Generous: a password hash in a sanitizer build on a busy machine takes
    // seconds.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    // A reply that did not finish within 30 s or carried no HTTP status reads as status 0, and a
    // body that is not a JSON object leaves json empty.
    DevServerAnswer answer{
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), {}, reply->readAll()};
    answer.json = QJsonDocument::fromJson(answer.body).object();
    reply->deleteLater();
    return answer;
}

QString DevServerProcess::code(const QString &email)
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("email"), email);
    const DevServerAnswer answer =
        send("GET", QStringLiteral("/admin/code?") + query.toString(QUrl::FullyEncoded));
    // Any answer other than 200 yields an empty string.
    return answer.status == 200 ? answer.json.value(QStringLiteral("code")).toString() : QString();
}
