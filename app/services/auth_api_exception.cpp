/*
 * Builds the exception for a failed backend call from a status and two messages. The what() text
 * and toString() share one diagnostic format made from the status and messageZh, so messageEn
 * never appears in either.
 */
#include "services/auth_api_exception.h"

#include "services/error_body.h"

namespace {

QString diagnostic(qint64 status, const QString &messageZh)
{
    return QStringLiteral("AuthApiException(%1): %2").arg(status).arg(messageZh);
}

} // namespace

AuthApiException::AuthApiException(qint64 statusCode, QString messageZh, QString messageEn)
    : std::runtime_error(diagnostic(statusCode, messageZh).toStdString())
    , _statusCode(statusCode)
    , _messageZh(std::move(messageZh))
    , _messageEn(std::move(messageEn))
{
}

AuthApiException AuthApiException::network(const QString &description)
{
    // Status -1 marks that no HTTP response arrived; only messageEn carries the transport's
    // description.
    return {-1, QStringLiteral("网络请求失败，请检查连接后重试"),
            QStringLiteral("Network error: ") + description};
}

AuthApiException AuthApiException::fromResponse(const HttpResponse &response)
{
    const ErrorBody body = ErrorBody::messages(response);
    return {
        response.status,
        body.messageZh.value_or(QStringLiteral("操作失败 (HTTP %1)").arg(response.status)),
        body.messageEn.value_or(QStringLiteral("Request failed (HTTP %1)").arg(response.status))};
}

QString AuthApiException::toString() const
{
    return diagnostic(_statusCode, _messageZh);
}
