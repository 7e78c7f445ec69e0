/*
 * Serves scripted HTTP answers from an in-process server on a loopback port picked by the system.
 * handleRequest records each request, with header names in lower case, and then picks the answer
 * for its (method, path): the head of that route's queue, else its standing answer, else a 404
 * text. The answer is sent at once, after its delay, or kept in _held until releaseHeld sends it.
 * hits and requests read the record, and clearRequests empties it.
 */
#include "fake_backend.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <memory>

namespace {

// Routes are keyed by this name. Methods other than these five all record as "OTHER", so one route
// answers all of them.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

// Content-Length is written after the scripted headers and always comes from the body's size, so
// an answer does not need to carry it.
void respond(QHttpServerResponder &responder, const FakeAnswer &answer)
{
    responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
    for (const auto &[name, value] : answer.headers)
        responder.writeHeader(name, value);
    responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
    responder.writeBody(answer.body);
}

} // namespace

// The body is the object as indented JSON text. The answer has no delay and is not held.
FakeAnswer FakeAnswer::json(int status, const QJsonObject &body)
{
    return {
        status, {{"Content-Type", "application/json"}}, QJsonDocument(body).toJson(), {}, false};
}

FakeAnswer FakeAnswer::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    return {status, {{"Content-Type", contentType}}, body, {}, false};
}

QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakeBackend::FakeBackend()
{
    // Port 0 lets the system choose a free port, and listen returns the one it bound.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    _baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
}

void FakeBackend::answer(const QByteArray &method, const QString &path, FakeAnswer answer)
{
    // Replaces any earlier standing answer for the same route.
    _standing.insert({method, path}, std::move(answer));
}

void FakeBackend::enqueue(const QByteArray &method, const QString &path, FakeAnswer answer)
{
    // The route's queue is created on first use, and its answers are sent in the order they were
    // added.
    _queued[{method, path}].enqueue(std::move(answer));
}

void FakeBackend::stop()
{
    const QList<QTcpServer *> servers = findChildren<QTcpServer *>();
    for (QTcpServer *server : servers)
        server->close();
}

void FakeBackend::releaseHeld()
{
    // _held is emptied before anything is sent, so answers held later wait for the next release.
    const auto held = std::exchange(_held, {});
    for (const auto &[responder, answer] : held)
        respond(*responder, answer);
}

int FakeBackend::hits(const QByteArray &method, const QString &path) const
{
    int count = 0;
    for (const RecordedRequest &request : _requests)
        count += request.method == method && request.path == path ? 1 : 0;
    return count;
}

bool FakeBackend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // Percent escapes are kept, so a request for "/a%20b" only matches a route registered as
    // "/a%20b".
    recorded.path = request.url().path(QUrl::FullyEncoded);
    recorded.query = request.query();
    const auto headers = request.headers();
    for (const auto &[name, value] : headers)
        recorded.headers.insert(name.toLower(), value);
    recorded.body = request.body();
    _requests.append(recorded);

    const Route route{recorded.method, recorded.path};
    FakeAnswer answer = FakeAnswer::text(404, "no such route");
    // value() on an unknown route gives an empty queue without adding one. A queued answer wins
    // over the standing one until its queue runs out.
    if (!_queued.value(route).isEmpty())
        answer = _queued[route].dequeue();
    else if (_standing.contains(route))
        answer = _standing.value(route);

    // Shared because a held or delayed answer is sent after this call has returned.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (answer.held) {
        _held.append({responder, answer});
        return true;
    }
    // A zero or negative delay answers at once.
    if (answer.delay.count() <= 0) {
        respond(*responder, answer);
        return true;
    }
    // A client that gave up meanwhile has closed the socket, and the server deleted it.
    QTimer::singleShot(answer.delay, this, [responder, answer, alive = QPointer(socket)] {
        if (alive)
            respond(*responder, answer);
    });
    return true;
}

// Never reached, because handleRequest takes every request and returns true.
void FakeBackend::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}
