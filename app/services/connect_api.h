#pragma once

#include "services/bearer_client.h"
#include "util/timing.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The failure of a configuration fetch: the status (-1 no response, -2 a 200
// whose body is not JSON), both messages, and the server's error code and
// device limit when it sent them.
class ConnectApiException : public std::runtime_error {
public:
    ConnectApiException(qint64 statusCode, QString messageZh, QString messageEn,
                        std::optional<QString> code = {}, std::optional<qint64> maxDevices = {});

    qint64 statusCode() const { return _statusCode; }
    const QString &messageZh() const { return _messageZh; }
    const QString &messageEn() const { return _messageEn; }
    const std::optional<QString> &code() const { return _code; }
    const std::optional<qint64> &maxDevices() const { return _maxDevices; }
    // "ConnectApiException(403/DEVICE_LIMIT_EXCEEDED): ..." for diagnostics.
    QString toString() const;

private:
    qint64 _statusCode;
    QString _messageZh;
    QString _messageEn;
    std::optional<QString> _code;
    std::optional<qint64> _maxDevices;
};

struct ConnectTimeLimits {
    std::chrono::milliseconds fetch = Timing{}.request;
    std::chrono::milliseconds disconnect = Timing{}.backendDisconnect;
};

// The connect and disconnect endpoints, over the bearer path: each request
// carries the token of the moment and a 401 is answered by one renewal and
// one repeat, so the disconnect after a long session still reaches the
// backend. Signed out, a request carries the token this object sent last, so
// the backend hears that the device left. A renewal that fails counts as
// not renewed. Owns its HTTP client; after dispose() requests fail (a
// disconnect silently). Never logs the token or the configuration text.
class ConnectApi : public QObject {
    Q_OBJECT
public:
    ConnectApi(QString baseUrl, BearerAuth auth, ConnectTimeLimits limits = {},
               QObject *parent = nullptr);

    // The configuration text, unchanged. Throws ConnectApiException.
    QCoro::Task<QString> fetchConfig(QString deviceId, QString nodeId, bool splitCn);
    // Always completes normally.
    QCoro::Task<> disconnect(QString deviceId, QString nodeId);
    void dispose();

private:
    std::optional<QString> _token();
    QCoro::Task<HttpResponse> _post(QString deviceId, QString nodeId, QString action, QString query,
                                    std::chrono::milliseconds limit);

    decltype(BearerAuth::readToken) _readToken;
    QString _lastToken;
    ConnectTimeLimits _limits;
    BearerClient _httpClient;
};

// A new ConnectApi; the caller owns it.
using ConnectApiFactory = std::function<std::unique_ptr<ConnectApi>()>;
