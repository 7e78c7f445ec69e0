#pragma once

#include "services/auth_tokens.h"
#include "services/device_meta.h"
#include "services/http_transport.h"
#include "util/timing.h"

#include <QObject>
#include <chrono>

// The unauthenticated auth endpoints. Each call is one POST without a bearer
// token, limited in time; it never retries and never renews tokens. Failures
// are AuthApiException; a success body that is not a JSON object, an empty
// one included, is DecodeError. Never logs an address, a code, a password or a token.
class AuthApi : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit = Timing{}.request;

    explicit AuthApi(QString baseUrl, std::chrono::milliseconds timeLimit = defaultTimeLimit,
                     QObject *parent = nullptr);

    QCoro::Task<> sendCode(QString email);
    QCoro::Task<AuthTokens> registerAccount(QString email, QString code, QString password,
                                            DeviceMeta device);
    QCoro::Task<AuthTokens> login(QString email, QString password, DeviceMeta device);
    QCoro::Task<AuthTokens> refresh(QString refreshToken);
    void dispose();

private:
    QCoro::Task<HttpResponse> _post(QString path, QJsonObject body);
    QCoro::Task<AuthTokens> _tokens(QString path, QJsonObject body, QList<int> success);

    QString _baseUrl;
    std::chrono::milliseconds _timeLimit;
    HttpTransport _httpClient;
};
