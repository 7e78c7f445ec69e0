#include "services/http_exchange.h"

#include "services/http_transport.h"

namespace {

// The errors Qt derives from an HTTP status of 400 or more. The reply is
// complete then; any other error means no usable response came, even when a
// status line did (a body cut short, an abort after the headers).
bool fromStatus(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return true;
    default:
        return (error >= QNetworkReply::ContentAccessDenied &&
                error <= QNetworkReply::UnknownContentError) ||
               (error >= QNetworkReply::InternalServerError &&
                error <= QNetworkReply::UnknownServerError);
    }
}

} // namespace

HttpExchange::HttpExchange(QNetworkReply *reply, std::chrono::milliseconds timeLimit,
                           qint64 maxBytes)
    : _reply(reply)
    , _maxBytes(maxBytes)
{
    // Qt's network thread reads ahead of this thread without bound unless
    // its buffer is bounded: the body is taken from it as it comes, so the
    // size is checked on what arrived, with at most this much read ahead.
    reply->setReadBufferSize(readAhead);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::_finish);
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::_take);
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64 total) {
        if (total > _maxBytes)
            _tooLarge();
    });
    _deadline.setSingleShot(true);
    connect(&_deadline, &QTimer::timeout, this, [this, timeLimit] {
        _abort(QStringLiteral("the request timed out after %1 ms").arg(timeLimit.count()));
    });
    _deadline.start(timeLimit);
}

void HttpExchange::close()
{
    _abort(QStringLiteral("the client was closed"));
}

void HttpExchange::_take()
{
    if (_ended || !_reply)
        return;
    _body += _reply->readAll();
    if (_body.size() > _maxBytes)
        _tooLarge();
}

void HttpExchange::_tooLarge()
{
    _abort(QStringLiteral("the reply is larger than %1 bytes").arg(_maxBytes));
}

void HttpExchange::_abort(QString why)
{
    if (_ended || !_reply)
        return;
    _failure = std::move(why);
    // Emits finished at once, which ends the exchange.
    _reply->abort();
}

void HttpExchange::_finish()
{
    if (_ended || !_reply)
        return;
    _ended = true;
    _deadline.stop();
    if (!_failure) {
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = _reply->error();
        if (!status.isValid() || (error != QNetworkReply::NoError && !fromStatus(error)))
            _failure = _reply->errorString();
        else
            _response = {status.toInt(),
                         _reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                         _body + _reply->readAll()};
    }
    _reply->deleteLater();
    emit done();
}

HttpResponse HttpExchange::result() const
{
    if (_failure)
        throw TransportError(*_failure);
    return _response;
}
