/*
 * Registers three GET routes on the API server: the current release as JSON, a fixed landing page,
 * and a sign-on page that looks up an account from the "t" query item. Every page goes through
 * page(), which fills a fixed HTML shell.
 */
#include "version_routes.h"

#include "api_server.h"
#include "backend.h"
#include "http_reply.h"

#include <QUrlQuery>

namespace {

QHttpServerResponse page(const QString &title, const QString &text)
{
    // Both title and text are HTML-escaped, so an account email with markup in it shows as plain
    // text; %1 fills both the title and the heading.
    const QString html =
        QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "</head><body><h1>%1</h1><p>%2</p></body></html>")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    return QHttpServerResponse("text/html; charset=utf-8", html.toUtf8());
}

QHttpServerResponse singleSignOn(Backend &backend, const QHttpServerRequest &request)
{
    const QString ticket =
        QUrlQuery(request.url()).queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded);
    const auto accountId = backend.tickets.redeem(ticket);
    // A ticket that redeems to an id with no account behind it gets the same expired-link page as
    // an unknown ticket.
    const auto account = accountId ? backend.accounts.byId(*accountId) : std::nullopt;
    if (!account)
        return page(QStringLiteral("Velquin 用户中心 · User centre"),
                    QStringLiteral("链接已失效，请从应用重新打开。 This link has expired; open the "
                                   "user centre from the app again."));
    return page(QStringLiteral("Velquin 用户中心 · User centre"),
                QStringLiteral("已登录 · Signed in as ") + account->email);
}

} // namespace

void addVersionRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    // The lambdas hold backend by reference, so backend must outlive the server's routes.
    server.open(QStringLiteral("/version"), Method::Get, [&backend](const QHttpServerRequest &) {
        return jsonReply(backend.releases.current());
    });
    server.open(QStringLiteral("/"), Method::Get, [](const QHttpServerRequest &) {
        return page(
            QStringLiteral("Velquin 用户中心 · User centre"),
            QStringLiteral("请从应用打开以自动登录。 Open it from the app to be signed in."));
    });
    server.open(QStringLiteral("/sso"), Method::Get, [&backend](const QHttpServerRequest &request) {
        return singleSignOn(backend, request);
    });
}
