#include "services/connect_api.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString diagnostic(qint64 status, const std::optional<QString> &code, const QString &messageZh)
{
    const QString suffix = code ? QStringLiteral("/") + *code : QString();
    return QStringLiteral("ConnectApiException(%1%2): %3").arg(status).arg(suffix, messageZh);
}

ConnectApiException fromErrorReply(const HttpResponse &response)
{
    std::optional<QString> code;
    std::optional<qint64> maxDevices;
    QString messageZh = QStringLiteral("节点连接失败 (HTTP %1)").arg(response.status);
    QString messageEn = QStringLiteral("Connect failed (HTTP %1)").arg(response.status);
    const QJsonDocument document = QJsonDocument::fromJson(response.text().toUtf8());
    const QJsonObject json = document.object();
    // Read in order; a value of the wrong type ends the reading.
    const auto absent = [](const QJsonValue &value) {
        return value.isUndefined() || value.isNull();
    };
    const QJsonValue codeValue = json.value(QLatin1String("code"));
    const QJsonValue maxValue = json.value(QLatin1String("max_devices"));
    const QJsonValue zhValue = json.value(QLatin1String("message_zh"));
    const QJsonValue enValue = json.value(QLatin1String("message_en"));
    if (!codeValue.isString() && !absent(codeValue))
        return {response.status, messageZh, messageEn};
    if (codeValue.isString())
        code = codeValue.toString();
    if (!maxValue.isDouble() && !absent(maxValue))
        return {response.status, messageZh, messageEn, code};
    if (maxValue.isDouble())
        maxDevices = qint64(maxValue.toDouble());
    if (!zhValue.isString() && !absent(zhValue))
        return {response.status, messageZh, messageEn, code, maxDevices};
    if (zhValue.isString())
        messageZh = zhValue.toString();
    if (enValue.isString())
        messageEn = enValue.toString();
    return {response.status, messageZh, messageEn, code, maxDevices};
}

} // namespace

ConnectApiException::ConnectApiException(qint64 statusCode, QString messageZh, QString messageEn,
                                         std::optional<QString> code,
                                         std::optional<qint64> maxDevices)
    : std::runtime_error(diagnostic(statusCode, code, messageZh).toStdString())
    , _statusCode(statusCode)
    , _messageZh(std::move(messageZh))
    , _messageEn(std::move(messageEn))
    , _code(std::move(code))
    , _maxDevices(maxDevices)
{
}

QString ConnectApiException::toString() const
{
    return diagnostic(_statusCode, _code, _messageZh);
}

ConnectApi::ConnectApi(QString baseUrl, QString accessToken, ConnectTimeLimits limits,
                       QObject *parent)
    : QObject(parent)
    , _baseUrl(std::move(baseUrl))
    , _accessToken(std::move(accessToken))
    , _limits(limits)
    , _httpClient(this)
{
}

QCoro::Task<HttpResponse> ConnectApi::_post(QString deviceId, QString nodeId, QString action,
                                            QString query, std::chrono::milliseconds limit)
{
    const QString path = QStringLiteral("/v1/nodes/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(nodeId)) + action + query;
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("device_id"), deviceId}})
                                .toJson(QJsonDocument::Compact);
    return _httpClient.send("POST", QUrl(_baseUrl + path),
                            {{"Content-Type", "application/json"},
                             {"Authorization", "Bearer " + _accessToken.toUtf8()}},
                            body, limit);
}

QCoro::Task<QString> ConnectApi::fetchConfig(QString deviceId, QString nodeId, bool splitCn)
{
    HttpResponse response;
    try {
        response =
            co_await _post(deviceId, nodeId, QStringLiteral("/connect"),
                           splitCn ? QStringLiteral("?split_cn=1") : QString(), _limits.fetch);
    } catch (const TransportError &error) {
        throw ConnectApiException(-1, QStringLiteral("网络请求失败，请检查连接后重试"),
                                  QStringLiteral("Network error: ") +
                                      QString::fromStdString(error.what()));
    }
    if (response.status != 200)
        throw fromErrorReply(response);
    const QString config = response.text();
    QJsonParseError error;
    QJsonDocument::fromJson(config.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ConnectApiException(-2, QStringLiteral("收到的配置格式无效，请稍后重试"),
                                  QStringLiteral("Invalid config JSON received from server"));
    co_return config;
}

QCoro::Task<> ConnectApi::disconnect(QString deviceId, QString nodeId)
{
    try {
        co_await _post(deviceId, nodeId, QStringLiteral("/disconnect"), QString(),
                       _limits.disconnect);
    } catch (const TransportError &) {
        // Leaving a node is best effort; the caller does not wait for it.
    }
}

void ConnectApi::dispose()
{
    _httpClient.dispose();
}
