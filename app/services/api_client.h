#pragma once

#include "services/http_transport.h"
#include "util/timing.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// The authenticated JSON client of the backend. Every attempt reads the
// access token anew and sends it as a bearer token; a 401 asks onUnauthorized
// once and, when it yields true, repeats the request once. Failures are
// AuthApiException; a success body that is not a JSON object is DecodeError.
// Never stores a token and never logs one.
class ApiClient : public QObject {
    Q_OBJECT
public:
    using ReadToken = std::function<std::optional<QString>()>;
    using OnUnauthorized = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::milliseconds defaultTimeLimit = Timing{}.request;

    ApiClient(QString baseUrl, ReadToken readToken, OnUnauthorized onUnauthorized,
              std::chrono::milliseconds timeLimit = defaultTimeLimit, QObject *parent = nullptr);

    QCoro::Task<QJsonObject> getJson(QString path);
    QCoro::Task<QJsonObject> postJson(QString path, std::optional<QJsonObject> body = {});
    // DELETE; the success body is ignored.
    QCoro::Task<> del(QString path);

private:
    QCoro::Task<HttpResponse> _req(QByteArray method, QString path,
                                   std::optional<QJsonObject> body);
    QCoro::Task<HttpResponse> _send(QByteArray method, QString path,
                                    std::optional<QJsonObject> body);

    QString _baseUrl;
    ReadToken _readToken;
    OnUnauthorized _onUnauthorized;
    std::chrono::milliseconds _timeLimit;
    HttpTransport _httpClient;
};
