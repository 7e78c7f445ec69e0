/*
 * Decides whether a request may use the admin routes. It checks, in this order, the peer address,
 * the Host header, every Origin header and the body's content type, and returns the first check
 * that fails; nullopt means the request is allowed. Header names match case-insensitively and
 * values are trimmed. Every occurrence of a header is collected, so a repeated Host header is
 * caught.
 */
#include "admin_access.h"

#include <QHostAddress>
#include <QUrl>

namespace {

QList<QByteArray> headerValues(const QHttpServerRequest &request, const QByteArray &name)
{
    QList<QByteArray> values;
    const auto headers = request.headers();
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value.trimmed());
    return values;
}

bool isLoopbackHost(const QString &host)
{
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

bool isDigits(QByteArrayView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A browser's Origin is "null" or scheme://host[:port]; only a loopback host
// passes.
bool isLoopbackOrigin(const QByteArray &origin)
{
    // StrictMode parsing. The literal origin "null" parses as a relative path, fails the
    // empty-path check and is refused.
    const QUrl url(QString::fromLatin1(origin), QUrl::StrictMode);
    return url.isValid() && url.userInfo().isEmpty() && url.path().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           isLoopbackHost(url.host());
}

// "localhost" or a loopback address, either with a port: "127.0.0.1:8787",
// "[::1]:8787". Anything else, the empty text too, is not.
bool isLoopbackAuthority(const QByteArray &authority)
{
    // Bracketed IPv6 case: "[::1]:8787" yields host "::1" and rest ":8787". A rest that is neither
    // empty nor a colon plus digits, such as "[::1]x", is refused. The port's digits are not
    // range-checked.
    QByteArrayView host(authority);
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0)
            return false;
        const QByteArrayView rest = host.sliced(close + 1);
        if (!rest.isEmpty() && !(rest.startsWith(':') && isDigits(rest.sliced(1))))
            return false;
        return QHostAddress(QString::fromLatin1(host.sliced(1, close - 1))).isLoopback();
    }
    // Splits at the first colon, so an unbracketed "::1" leaves ":1" after it, which is not all
    // digits, and is refused.
    const qsizetype colon = host.indexOf(':');
    if (colon >= 0) {
        if (!isDigits(host.sliced(colon + 1)))
            return false;
        host = host.first(colon);
    }
    return !host.isEmpty() && isLoopbackHost(QString::fromLatin1(host));
}

// Parameters after the first semicolon, such as charset, are ignored: "application/json;
// charset=utf-8" passes.
bool isJsonType(const QByteArray &contentType)
{
    const QByteArray mediaType = contentType.split(';').value(0).trimmed();
    return mediaType.compare("application/json", Qt::CaseInsensitive) == 0;
}

} // namespace

// A request with no Origin header passes that check, because all_of holds on an empty list. Host
// must appear exactly once. The content type is checked only when a body is present, so a bodiless
// GET needs none.
std::optional<AdminRefusal> adminRefusal(const QHttpServerRequest &request)
{
    if (!request.remoteAddress().isLoopback())
        return AdminRefusal::foreignPeer;
    const QList<QByteArray> hosts = headerValues(request, "host");
    if (hosts.size() != 1 || !isLoopbackAuthority(hosts.first()))
        return AdminRefusal::foreignHost;
    const QList<QByteArray> origins = headerValues(request, "origin");
    if (!std::all_of(origins.cbegin(), origins.cend(), isLoopbackOrigin))
        return AdminRefusal::foreignOrigin;
    const QList<QByteArray> types = headerValues(request, "content-type");
    if (!request.body().isEmpty() && (types.size() != 1 || !isJsonType(types.first())))
        return AdminRefusal::notJson;
    return std::nullopt;
}
