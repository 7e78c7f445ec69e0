#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QQueue>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <memory>
#include <utility>

// One scripted answer of the fake backend.
struct FakeAnswer {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // How long the backend waits before it answers.
    std::chrono::milliseconds delay{0};
    // Held answers wait until the test releases them.
    bool held = false;

    static FakeAnswer json(int status, const QJsonObject &body);
    static FakeAnswer text(int status, const QByteArray &body,
                           const QByteArray &contentType = "text/plain");
};

// One request as the backend received it. Header names are lower case.
struct RecordedRequest {
    QByteArray method;
    // Percent-encoding kept as sent.
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    QJsonObject json() const;
};

// A backend on 127.0.0.1 with a free port, in the test's own process. Each
// (method, path) answers from its queue first, then its standing answer, and
// 404 when it has neither. Every request is recorded.
class FakeBackend : public QAbstractHttpServer {
public:
    FakeBackend();

    // "http://127.0.0.1:<port>".
    QString baseUrl() const { return _baseUrl; }

    void answer(const QByteArray &method, const QString &path, FakeAnswer answer);
    void enqueue(const QByteArray &method, const QString &path, FakeAnswer answer);

    // Stops listening: later connections are refused, as by a backend that is down.
    void stop();
    // Sends the held answers, oldest first.
    void releaseHeld();

    const QList<RecordedRequest> &requests() const { return _requests; }
    // Forgets the requests recorded so far (a long run would pile them up).
    void clearRequests() { _requests.clear(); }
    int hits(const QByteArray &method, const QString &path) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    using Route = std::pair<QByteArray, QString>;

    QString _baseUrl;
    QMap<Route, FakeAnswer> _standing;
    QMap<Route, QQueue<FakeAnswer>> _queued;
    QList<RecordedRequest> _requests;
    QList<std::pair<std::shared_ptr<QHttpServerResponder>, FakeAnswer>> _held;
};
