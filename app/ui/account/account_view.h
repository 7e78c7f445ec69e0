#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class Providers;

// The account page: who is signed in, and signing out.
class AccountView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(QString email READ email NOTIFY changed)

public:
    explicit AccountView(Providers *providers, QObject *parent = nullptr);

    // The account's e-mail, "—" until a summary with one has arrived; the
    // last known one stays while reloading and after a failed reload.
    QString email() const;

    // At once, without asking; the root flow then shows the sign-in screen.
    Q_INVOKABLE void signOut();

signals:
    void changed();

private:
    Providers *_providers;
};
