#include "services/auth_api_exception.h"

#include <QJsonDocument>
#include <QJsonObject>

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
    return {-1, QStringLiteral("网络请求失败，请检查连接后重试"),
            QStringLiteral("Network error: ") + description};
}

AuthApiException AuthApiException::fromResponse(int status, const QString &body)
{
    QString messageZh = QStringLiteral("操作失败 (HTTP %1)").arg(status);
    QString messageEn = QStringLiteral("Request failed (HTTP %1)").arg(status);
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8());
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue zh = object.value(QLatin1String("message_zh"));
        const QJsonValue en = object.value(QLatin1String("message_en"));
        // A key of another type ends the reading; absent or null only skips it.
        if (zh.isString())
            messageZh = zh.toString();
        if (zh.isString() || zh.isNull() || zh.isUndefined()) {
            if (en.isString())
                messageEn = en.toString();
        }
    }
    return {status, messageZh, messageEn};
}

QString AuthApiException::toString() const
{
    return diagnostic(_statusCode, _messageZh);
}
