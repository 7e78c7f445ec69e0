#pragma once

#include "services/http_response.h"

#include <QString>
#include <stdexcept>

// The failure of a backend call: the HTTP status (-1 when no response came)
// and a message for each interface language.
class AuthApiException : public std::runtime_error {
public:
    AuthApiException(qint64 statusCode, QString messageZh, QString messageEn);

    // A call that got no response: status -1 and the failure's description.
    static AuthApiException network(const QString &description);

    // A non-success response: the server's "message_zh" / "message_en" when
    // they are texts, otherwise the default messages with the status.
    static AuthApiException fromResponse(const HttpResponse &response);

    qint64 statusCode() const { return _statusCode; }
    const QString &messageZh() const { return _messageZh; }
    const QString &messageEn() const { return _messageEn; }
    // For diagnostics: "AuthApiException(401): 操作失败 (HTTP 401)".
    QString toString() const;

private:
    qint64 _statusCode;
    QString _messageZh;
    QString _messageEn;
};
