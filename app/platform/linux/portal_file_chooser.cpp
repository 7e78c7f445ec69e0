/*
 * Asks the desktop portal's FileChooser.SaveFile over D-Bus and waits for the Response signal on
 * the request object. The Response can arrive before the call's reply, so the listener subscribes
 * first, on the path the portal derives from our bus name and a token. It moves to the path the
 * reply returns if that differs. When there is no bus or the call fails, the fallback chooser is
 * asked, and without one the answer is nothing. A cancelled dialog or a non-local result gives
 * nothing.
 */
#include "platform/linux/portal_file_chooser.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <qcorosignal.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Hears the one Response of a portal request, and keeps it: it may come
// before the call's own reply, while nobody waits for it yet.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    PortalResponse(QDBusConnection bus, const QString &path)
        : _bus(bus)
    {
        listen(path);
    }

    void listen(const QString &path)
    {
        // Subscribing to the same path again would deliver each Response twice.
        if (path == _path)
            return;
        if (!_path.isEmpty())
            _bus.disconnect(portalService, _path, requestInterface, QStringLiteral("Response"),
                            this, SLOT(onResponse(uint, QVariantMap)));
        _path = path;
        _bus.connect(portalService, _path, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    }

    struct Answer {
        uint response;
        QVariantMap results;
    };
    // The first Response received, kept until someone reads it.
    std::optional<Answer> answer;

signals:
    void answered();

public slots:
    void onResponse(uint response, const QVariantMap &results)
    {
        // Only the first Response counts; later ones are ignored.
        if (answer)
            return;
        answer = Answer{response, results};
        emit answered();
    }

private:
    QDBusConnection _bus;
    QString _path;
};

// The request path the portal gives a call of ours that carries this token.
QString requestPath(const QDBusConnection &bus, const QString &token)
{
    // Bus name ":1.42" with token "velquin3" gives ".../request/1_42/velquin3". The leading colon
    // is dropped and dots become underscores.
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace

// fallback may be null, and then a failed portal gives nothing.
PortalFileChooser::PortalFileChooser(QDBusConnection bus, std::unique_ptr<FileChooser> fallback)
    : _bus(bus)
    , _fallback(std::move(fallback))
{
}

PortalFileChooser::~PortalFileChooser() = default;

std::optional<QString> PortalFileChooser::localPathOf(const QStringList &uris)
{
    if (uris.isEmpty())
        return std::nullopt;
    const QUrl url(uris.constFirst(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

QCoro::Task<std::optional<QString>> PortalFileChooser::_askFallback(FileChooser *fallback,
                                                                    QString title,
                                                                    QString suggestedName,
                                                                    QLocale language)
{
    if (!fallback)
        co_return std::nullopt;
    co_return co_await fallback->saveFile(title, suggestedName, language);
}

// The portal's dialog speaks the desktop's language; only the fallback
// takes the app's.
QCoro::Task<std::optional<QString>>
PortalFileChooser::saveFile(QString title, QString suggestedName, QLocale language)
{
    FileChooser *fallback = _fallback.get();
    if (!_bus.isConnected())
        co_return co_await _askFallback(fallback, title, suggestedName, language);
    // Each call gets a new token, so requests running at the same time listen on different paths.
    const QString token = QStringLiteral("velquin%1").arg(++_requests);
    // Listening before the call: the answer may come before the call returns.
    PortalResponse response(_bus, requestPath(_bus, token));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface,
                                                       QStringLiteral("SaveFile"));
    // The empty string means no parent window. The options set the request token and the suggested
    // file name.
    call << QString() << title
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("current_name"), suggestedName}};
    QDBusPendingCallWatcher watcher(_bus.asyncCall(call));
    co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusObjectPath> handle = watcher;
    if (handle.isError()) {
        // No portal on this desktop: the fallback asks.
        co_return co_await _askFallback(fallback, title, suggestedName, language);
    }
    // The portal may return a path other than the predicted one. In that case the listener moves
    // to it.
    response.listen(handle.value().path());
    // The answer may already have come while the call was pending.
    if (!response.answer)
        co_await qCoro(&response, &PortalResponse::answered);
    // A nonzero response means the user cancelled or the dialog ended some other way.
    if (response.answer->response != 0)
        co_return std::nullopt;
    co_return localPathOf(response.answer->results.value(QStringLiteral("uris")).toStringList());
}

#include "portal_file_chooser.moc"
