#pragma once

#include "services/http_response.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

class HttpExchange;

// No response was received: connection, name resolution or TLS failure, a
// body cut short, the time limit, a reply over the size limit, an unusable
// URL or a closed client. what() describes it.
class TransportError : public std::runtime_error {
public:
    explicit TransportError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Sends requests over its own network access manager. Each exchange has a
// whole-exchange time limit and a size limit on the reply; when either is
// passed the transfer is aborted and the exchange fails with TransportError.
// Redirects are never followed: a 3xx is a response like any other, so no
// token or password is sent on to another host. Destroying the transport, or
// dispose(), ends every exchange in flight the same way (the waiting
// coroutines wake on a later turn of the event loop); later requests fail at
// once. Never logs headers or bodies.
class HttpTransport : public QObject {
    Q_OBJECT
public:
    // Room for a catalogue of 10,000 nodes (about 2 MB) several times over.
    static constexpr qint64 replyLimit = 8 * 1024 * 1024;

    explicit HttpTransport(QObject *parent = nullptr);
    ~HttpTransport() override;

    // Any status counts as a response; only a missing response throws.
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, HttpHeaders headers,
                                   std::optional<QByteArray> body, std::chrono::milliseconds limit);
    void dispose();

private:
    QNetworkAccessManager _network;
    QList<QPointer<HttpExchange>> _inFlight;
    bool _disposed = false;
};
