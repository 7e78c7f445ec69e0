#pragma once

#include "l10n/text_pair.h"

#include <QObject>
#include <QString>
#include <optional>

class AppTextHolder;
class AuthNotifier;
class ConnectionController;

// Decides when the tray tells a user whose window is hidden what the window
// would have shown: a new message of the connection controller (a drop and
// its reconnect, a failover, an attempt that ended with a failure) or the end
// of the session from elsewhere. The reconnect after sleep or a lost network
// is silent unless it fails. One notice per event, none while the window
// is shown; the texts are those of the window, in the language in force.
class HiddenNotices : public QObject {
    Q_OBJECT
public:
    HiddenNotices(ConnectionController *connection, AuthNotifier *auth, AppTextHolder *text,
                  bool windowShown, QObject *parent = nullptr);

    void setWindowShown(bool shown);
    // The check of the session found this device signed out elsewhere.
    void sessionEnded();

signals:
    void notify(const QString &title, const QString &text);

private:
    void _onConnection();
    void _onAuth();

    ConnectionController *_connection;
    AuthNotifier *_auth;
    AppTextHolder *_text;
    bool _windowShown;
    std::optional<TextPair> _lastMessage;
    bool _wasLoggedIn;
    // The end of this session has been told once already.
    bool _sessionEndTold = false;
};
