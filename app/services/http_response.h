#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One HTTP response as the backend clients need it.
struct HttpResponse {
    // What an empty body means to jsonObject().
    enum class Empty { isEmptyObject, isError };

    int status = 0;
    QByteArray contentType;
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }

    // The body as text by the charset of the content type: UTF-8 for JSON
    // without a charset, the named charset when known, otherwise Latin-1.
    QString text() const;
    // The text as UTF-8: the body itself when it is UTF-8 already, so a large
    // reply is parsed without being copied.
    QByteArray utf8() const;
    // Whether the text is one JSON value of any kind (42, "abc" and null too).
    bool isJson() const;
    // The text as a JSON object. Throws DecodeError for anything that is not
    // a JSON object, and for an empty body unless empty says it is one.
    QJsonObject jsonObject(Empty empty = Empty::isEmptyObject) const;
    // The text as a JSON object, or nothing when it is not one.
    std::optional<QJsonObject> objectOrNothing() const;
};
