#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Providers;

// The account page: who is signed in, and signing out. Signing out ends a
// connection, so while one is up or being made it asks first.
class AccountView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(QString email READ email NOTIFY changed)
    // The sign-out waits for an answer.
    Q_PROPERTY(bool confirmingSignOut READ confirmingSignOut NOTIFY confirmingSignOutChanged)

public:
    explicit AccountView(Providers *providers, QObject *parent = nullptr);

    // The account's e-mail, "—" until a summary with one has arrived; the
    // last known one stays while reloading and after a failed reload.
    QString email() const;

    // At once while off; otherwise after the user confirms. The root flow
    // then shows the sign-in screen.
    Q_INVOKABLE void signOut();
    // True signs out; false (Cancel, Esc) leaves everything as it was.
    Q_INVOKABLE void answerSignOut(bool confirmed);
    bool confirmingSignOut() const { return _confirmingSignOut; }

signals:
    void changed();
    void confirmingSignOutChanged();

private:
    void _setConfirming(bool confirming);

    Providers *_providers;
    bool _confirmingSignOut = false;
};
