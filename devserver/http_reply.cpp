/*
 * Builds the JSON replies of the HTTP routes and reads their request bodies. Every failure goes
 * through errorReply, so each one carries a code and both messages. jsonBody and textField hand
 * back an optional that handlers test before using the value.
 */
#include "http_reply.h"

#include <QJsonDocument>

QHttpServerResponse jsonReply(const QJsonObject &body, Status status)
{
    return QHttpServerResponse(body, status);
}

QHttpServerResponse okReply()
{
    return jsonReply({{QStringLiteral("ok"), true}});
}

QHttpServerResponse errorReply(Status status, const QString &code, const QString &messageZh,
                               const QString &messageEn, const QJsonObject &extra)
{
    // extra goes in first, so any "code" or message key it holds is replaced by the given ones.
    QJsonObject body = extra;
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("message_zh"), messageZh);
    body.insert(QStringLiteral("message_en"), messageEn);
    return jsonReply(body, status);
}

QHttpServerResponse badRequest(const QString &messageZh, const QString &messageEn)
{
    return errorReply(Status::BadRequest, QStringLiteral("BAD_REQUEST"), messageZh, messageEn);
}

QHttpServerResponse notFound(const QString &messageZh, const QString &messageEn)
{
    return errorReply(Status::NotFound, QStringLiteral("NOT_FOUND"), messageZh, messageEn);
}

std::optional<QJsonObject> jsonBody(const QByteArray &body)
{
    // Whitespace around the body is ignored, so a body of only spaces or newlines counts as empty
    // and yields {}.
    const QByteArray text = body.trimmed();
    if (text.isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QJsonObject> jsonBody(const QHttpServerRequest &request)
{
    return jsonBody(request.body());
}

QHttpServerResponse malformedBody()
{
    return badRequest(QStringLiteral("请求格式无效"),
                      QStringLiteral("The request body is not a JSON object"));
}

std::optional<QString> textField(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (!value.isString())
        return std::nullopt;
    // Present but blank text gives an empty string, not nothing; callers that need a value must
    // check for that.
    return value.toString().trimmed();
}
