#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

// No response was received: connection, name resolution or TLS failure, the
// time limit, an unusable URL or a closed client. what() describes it.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

// One HTTP response as the backend clients need it.
struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QByteArray body;

    // The body as text by the charset of the content type: UTF-8 for JSON
    // without a charset, the named charset when known, otherwise Latin-1.
    QString text() const;
    // The text as a JSON object; empty text gives an empty object. Throws
    // DecodeError for anything that is not a JSON object.
    QJsonObject jsonObject() const;
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Sends requests over its own network access manager. Each exchange has a
// whole-exchange time limit: when it passes, the reply is aborted and the
// exchange fails with TransportError. After dispose() every request in
// flight and every later one fails the same way. Never logs headers or bodies.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    explicit HttpTransport(QObject *parent = nullptr);

    // Any status counts as a response; only a missing response throws.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers,
                                   std::optional<QByteArray> body, std::chrono::milliseconds limit);
    void dispose();

private:
    QNetworkAccessManager _network;
    QSet<QNetworkReply *> _inFlight;
    bool _disposed = false;
};
