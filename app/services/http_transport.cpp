#include "services/http_transport.h"

#include "util/decode_error.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

struct LaterDelete {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

QString HttpResponse::text() const
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray mime = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts.at(i).trimmed();
        if (!parameter.toLower().startsWith("charset="))
            continue;
        QByteArray name = parameter.mid(8).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
            name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
        return QString::fromLatin1(body);
    }
    if (mime == "application/json")
        return QString::fromUtf8(body);
    return QString::fromLatin1(body);
}

QJsonObject HttpResponse::jsonObject() const
{
    const QString content = text();
    if (content.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodeError(QStringLiteral("the response is not JSON: ") + error.errorString());
    if (!document.isObject())
        throw DecodeError(QStringLiteral("the response is not a JSON object"));
    return document.object();
}

HttpTransport::HttpTransport(QObject *parent)
    : QObject(parent)
{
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
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply, LaterDelete> reply(
        body ? _network.sendCustomRequest(request, method, *body)
             : _network.sendCustomRequest(request, method));
    QPointer<HttpTransport> self(this);
    QNetworkReply *raw = reply.get();
    _inFlight.insert(raw);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, raw, [raw, &timedOut] {
        timedOut = true;
        raw->abort();
    });
    deadline.start(limit);
    co_await qCoro(raw, &QNetworkReply::finished);
    deadline.stop();
    if (self)
        self->_inFlight.remove(raw);
    if (timedOut)
        throw TransportError(
            QStringLiteral("the request timed out after %1 ms").arg(limit.count()));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw TransportError(raw->errorString());
    co_return HttpResponse{status.toInt(),
                           raw->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                           raw->readAll()};
}

void HttpTransport::dispose()
{
    _disposed = true;
    const QSet<QNetworkReply *> inFlight = std::exchange(_inFlight, {});
    for (QNetworkReply *reply : inFlight)
        reply->abort();
}
