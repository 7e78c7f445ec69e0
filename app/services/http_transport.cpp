/*
 * Runs each request as an HttpExchange that lives on the coroutine's own frame. send() builds a
 * request that never follows redirects, lists the exchange in _inFlight, waits for its done signal
 * and returns or rethrows its result. dispose() marks the transport closed and closes every
 * exchange still listed, which wakes their waiting coroutines; the destructor calls it too.
 */
#include "services/http_transport.h"

#include "services/http_exchange.h"

#include <QCoroSignal>

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
{
}

HttpTransport::~HttpTransport()
{
    dispose();
}

QCoro::Task<HttpResponse> HttpTransport::send(QByteArray method, QUrl url, HttpHeaders headers,
                                              std::optional<QByteArray> body,
                                              std::chrono::milliseconds limit)
{
    if (_disposed)
        throw TransportError(QStringLiteral("the client was closed"));
    if (!url.isValid() || url.host().isEmpty())
        throw TransportError(QStringLiteral("invalid URL"));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = body ? _network.sendCustomRequest(request, method, *body)
                                : _network.sendCustomRequest(request, method);
    // Lives in this frame, so the wake-up queued by done still finds it
    // after the transport is gone.
    HttpExchange exchange(reply, limit, replyLimit);
    _inFlight.append(&exchange);
    QPointer<HttpTransport> self(this);
    // The transport may be destroyed during this wait, so the QPointer decides whether _inFlight
    // may still be touched.
    co_await qCoro(&exchange, &HttpExchange::done);
    if (self)
        self->_inFlight.removeAll(&exchange);
    co_return exchange.result();
}

void HttpTransport::dispose()
{
    _disposed = true;
    // The list is swapped out before closing, so the walk is over a list nothing else changes, and
    // a waking send's removeAll finds nothing to remove.
    const QList<QPointer<HttpExchange>> inFlight = std::exchange(_inFlight, {});
    for (const QPointer<HttpExchange> &exchange : inFlight) {
        if (exchange)
            exchange->close();
    }
}
