#pragma once

#include "services/http_response.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <optional>

// One request in flight. It ends the request when its time limit passes,
// when the reply grows past its size limit, or when it is closed; then it
// keeps what came back (a response, or why none came) and emits done. It
// never touches the reply after that, so the reply and its network access
// manager may go before whoever waits for done wakes up.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    HttpExchange(QNetworkReply *reply, std::chrono::milliseconds timeLimit, qint64 maxBytes);

    // Ends the exchange without a response, unless it has ended already.
    void close();
    // The response once done; throws TransportError when none came.
    HttpResponse result() const;

signals:
    void done();

private:
    // How far Qt may read ahead of what the exchange has taken.
    static constexpr qint64 readAhead = 512 * 1024;

    void _take();
    void _tooLarge();
    void _abort(QString why);
    void _finish();

    QPointer<QNetworkReply> _reply;
    QTimer _deadline;
    qint64 _maxBytes;
    QByteArray _body;
    bool _ended = false;
    std::optional<QString> _failure;
    HttpResponse _response;
};
