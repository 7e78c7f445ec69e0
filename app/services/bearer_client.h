#pragma once

#include "services/http_transport.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Who asks: the access token of the moment, and the token renewal to ask
// after a 401, which yields true when the request may be repeated.
struct BearerAuth {
    std::function<std::optional<QString>()> readToken;
    std::function<QCoro::Task<bool>()> onUnauthorized;
};

// The one authenticated path to the backend. Every attempt reads the token
// anew and sends it as a bearer token (no header without a token), with
// "Content-Type: application/json". A 401 asks for one renewal and, when it
// yields true, repeats the request once; a 401 after that is final. Any
// status is a response: TransportError when none came, and a failure of the
// renewal passes through. Owns its transport. Never logs a token.
class BearerClient : public QObject {
    Q_OBJECT
public:
    BearerClient(QString baseUrl, BearerAuth auth, QObject *parent = nullptr);

    QCoro::Task<HttpResponse> send(QByteArray method, QString path, std::optional<QByteArray> body,
                                   std::chrono::milliseconds limit);
    void dispose();

private:
    QCoro::Task<HttpResponse> _attempt(QByteArray method, QString path,
                                       std::optional<QByteArray> body,
                                       std::chrono::milliseconds limit);

    QString _baseUrl;
    BearerAuth _auth;
    HttpTransport _transport;
};
