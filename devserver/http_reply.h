#pragma once

#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <optional>

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse jsonReply(const QJsonObject &body, Status status = Status::Ok);
QHttpServerResponse okReply();

// Every failure carries a machine code and a message in both languages.
QHttpServerResponse errorReply(Status status, const QString &code, const QString &messageZh,
                               const QString &messageEn, const QJsonObject &extra = {});
QHttpServerResponse badRequest(const QString &messageZh, const QString &messageEn);
QHttpServerResponse notFound(const QString &messageZh, const QString &messageEn);

// The request body as a JSON object: an empty body counts as {}, anything
// that is not an object as nothing.
std::optional<QJsonObject> jsonBody(const QByteArray &body);
std::optional<QJsonObject> jsonBody(const QHttpServerRequest &request);
QHttpServerResponse malformedBody();

// A text value of a body, trimmed; nothing when absent or not a text.
std::optional<QString> textField(const QJsonObject &body, const QString &key);
