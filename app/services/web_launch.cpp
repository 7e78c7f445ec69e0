/*
 * Builds the web user centre's address and opens it. openWebUserCenter asks the API client for a
 * ticket and hands webUserCenterTarget's URL to the opener. It falls back to the start page when
 * the client is gone, the request throws, or the reply has no string ticket.
 */
#include "services/web_launch.h"

#include "platform/url_opener.h"
#include "services/api_client.h"

QUrl webUserCenterTarget(const QString &webBaseUrl, const std::optional<QString> &ticket)
{
    if (!ticket || ticket->isEmpty())
        return QUrl(webBaseUrl + QStringLiteral("/"));
    // Both the ticket and the redirect path are already percent-encoded, so strict parsing takes
    // them as written.
    return QUrl(webBaseUrl + QStringLiteral("/sso?t=") +
                    QString::fromLatin1(QUrl::toPercentEncoding(*ticket)) +
                    QStringLiteral("&redirect=%2F"),
                QUrl::StrictMode);
}

QCoro::Task<bool> openWebUserCenter(QPointer<ApiClient> client, QString webBaseUrl,
                                    UrlOpener *opener)
{
    std::optional<QString> ticket;
    if (client) {
        try {
            const QJsonObject json =
                co_await client->postJson(QStringLiteral("/v1/auth/web-ticket"));
            const QJsonValue value = json.value(QLatin1String("ticket"));
            if (value.isString())
                ticket = value.toString();
        } catch (const std::exception &) {
            // Without a ticket the start page opens.
        }
    }
    co_return opener->open(webUserCenterTarget(webBaseUrl, ticket));
}
