/*
 * Decodes an HTTP response body according to its content type. charsetOf() finds the charset
 * parameter, and without one treats a bare application/json as UTF-8. text() decodes with that
 * charset and falls back to Latin-1; utf8() returns the body unchanged when it is already UTF-8.
 * isJson() accepts any JSON value. jsonObject() and objectOrNothing() require an object: the first
 * throws DecodeError, the second returns nothing.
 */
#include "services/http_response.h"

#include "util/decode_error.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <simdjson.h>

namespace {

struct Charset {
    bool utf8 = false;
    // The name given in the content type; empty when none was given.
    QByteArray name;
};

Charset charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    // Index 0 is the media type, so only the parameters after it are searched, and the first
    // charset parameter wins.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (!parameter.toLower().startsWith("charset="))
            continue;
        QByteArray name = parameter.mid(8).trimmed();
        // Surrounding quotes are stripped, so charset="utf-8" names utf-8.
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        const auto encoding = QStringConverter::encodingForName(name.constData());
        return {encoding == QStringConverter::Utf8, name};
    }
    // For example "text/plain" without a charset decodes as Latin-1, while "Application/JSON"
    // decodes as UTF-8.
    return {parts.value(0).trimmed().toLower() == "application/json", {}};
}

} // namespace

QString HttpResponse::text() const
{
    const Charset charset = charsetOf(contentType);
    if (charset.utf8)
        return QString::fromUtf8(body);
    if (!charset.name.isEmpty()) {
        QStringDecoder decoder(charset.name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromLatin1(body);
}

QByteArray HttpResponse::utf8() const
{
    return charsetOf(contentType).utf8 ? body : text().toUtf8();
}

bool HttpResponse::isJson() const
{
    const QByteArray json = utf8();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // get() returns an error code that is zero on success, hence the negation.
    return !parser.parse(json.constData(), size_t(json.size())).get(root);
}

QJsonObject HttpResponse::jsonObject(Empty empty) const
{
    if (body.isEmpty()) {
        if (empty == Empty::isEmptyObject)
            return {};
        throw DecodeError(QStringLiteral("the response is empty"));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("the response is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw DecodeError(QStringLiteral("the response is not a JSON object"));
    return document.object();
}

std::optional<QJsonObject> HttpResponse::objectOrNothing() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
