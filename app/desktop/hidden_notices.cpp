#include "desktop/hidden_notices.h"

#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"

HiddenNotices::HiddenNotices(ConnectionController *connection, AuthNotifier *auth,
                             AppTextHolder *text, bool windowShown, QObject *parent)
    : QObject(parent)
    , _connection(connection)
    , _auth(auth)
    , _text(text)
    , _windowShown(windowShown)
    , _lastMessage(connection->state().message)
    , _wasLoggedIn(auth->state().isLoggedIn())
{
    connect(connection, &ConnectionController::changed, this, &HiddenNotices::_onConnection);
    connect(auth, &AuthNotifier::changed, this, &HiddenNotices::_onAuth);
}

void HiddenNotices::setWindowShown(bool shown)
{
    _windowShown = shown;
}

void HiddenNotices::_onConnection()
{
    const std::optional<TextPair> message = _connection->state().message;
    const QString shown = message ? message->in(_text->state().lang()) : QString();
    // A message already on screen when the window went away is not news.
    const bool news = !shown.isEmpty() && message != _lastMessage;
    _lastMessage = message;
    // Waiting to reconnect after sleep or a lost network is no failure; only
    // a reconnect that then fails is worth telling.
    if (news && !_windowShown && !_connection->reconnectPending())
        emit notify(_text->state().brand(), shown);
}

void HiddenNotices::_onAuth()
{
    const bool loggedIn = _auth->state().isLoggedIn();
    const bool ended = _wasLoggedIn && !loggedIn;
    _wasLoggedIn = loggedIn;
    if (loggedIn)
        _sessionEndTold = false;
    // Hidden, nobody signed out by hand: the session was ended elsewhere.
    if (ended)
        sessionEnded();
}

void HiddenNotices::sessionEnded()
{
    if (_windowShown || _sessionEndTold)
        return;
    _sessionEndTold = true;
    const AppText &text = _text->state();
    emit notify(text.pick(QStringLiteral("此设备已被强制下线"),
                          QStringLiteral("This device was signed out")),
                text.pick(QStringLiteral("你的账号在其他设备上将此设备强制退出,需要重新登录。"),
                          QStringLiteral("Your account signed this device out from another "
                                         "device. Please sign in again.")));
}
