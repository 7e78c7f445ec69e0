#pragma once

#include "services/bearer_client.h"
#include "util/timing.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

// The authenticated JSON client of the backend, over the bearer path: the
// token is read anew at every attempt, and a 401 is answered by one renewal
// and one repeat. Failures are AuthApiException; a success body that is not
// a JSON object is DecodeError. Never stores a token and never logs one.
class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = Timing{}.request;

    ApiClient(QString baseUrl, BearerAuth auth,
              std::chrono::milliseconds timeLimit = defaultTimeLimit, QObject *parent = nullptr);

    QCoro::Task<QJsonObject> getJson(QString path);
    QCoro::Task<QJsonObject> postJson(QString path, std::optional<QJsonObject> body = {});
    // DELETE; the success body is ignored.
    QCoro::Task<> del(QString path);

private:
    QCoro::Task<HttpResponse> _send(QByteArray method, QString path,
                                    std::optional<QJsonObject> body);

    std::chrono::milliseconds _timeLimit;
    BearerClient _httpClient;
};
