#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <memory>
#include <optional>

class AuthApi;
class Providers;

// The sign-in screen's form: the log-in tab and the two sign-up steps, the
// code sending, every enabled state and the error of the last request in both
// languages. The screen opens it when shown and closes it when it goes; open
// starts afresh with a new AuthApi of its own and the last e-mail prefilled,
// close ends that AuthApi, so a request still running then changes nothing.
//
// The e-mail is sent trimmed, the password exactly as typed. Neither, nor the
// code or a token, is ever logged.
class AuthForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool signUpTab READ signUpTab NOTIFY changed)
    Q_PROPERTY(int registerStep READ registerStep NOTIFY changed)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool showPassword READ showPassword NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool emailValid READ emailValid NOTIFY changed)
    Q_PROPERTY(bool logInEnabled READ logInEnabled NOTIFY changed)
    Q_PROPERTY(bool sendCodeEnabled READ sendCodeEnabled NOTIFY changed)
    Q_PROPERTY(bool nextEnabled READ nextEnabled NOTIFY changed)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)
    Q_PROPERTY(QString sendCodeLabel READ sendCodeLabel NOTIFY changed)
    Q_PROPERTY(QString codeSentNotice READ codeSentNotice NOTIFY changed)
    Q_PROPERTY(QString logInLabel READ logInLabel NOTIFY changed)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY changed)
    Q_PROPERTY(QString createLabel READ createLabel NOTIFY changed)

public:
    static constexpr int codeLength = 6;
    static constexpr int minPasswordLength = 6;

    explicit AuthForm(Providers *providers, QObject *parent = nullptr);
    ~AuthForm() override;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    bool signUpTab() const { return _signUp; }
    int registerStep() const { return _registerStep; }
    bool codeSent() const { return _codeSent; }
    bool busy() const { return _busy; }
    bool showPassword() const { return _showPassword; }
    // The last failure in the current language; empty when there is none.
    QString error() const;
    QString email() const { return _email; }
    QString code() const { return _code; }
    QString password() const { return _password; }
    void setEmail(const QString &email);
    // Keeps at most six characters.
    void setCode(const QString &code);
    void setPassword(const QString &password);

    // The e-mail as typed contains something@something.something.
    bool emailValid() const;
    bool logInEnabled() const;
    bool sendCodeEnabled() const;
    bool nextEnabled() const;
    bool createEnabled() const;
    QString sendCodeLabel() const;
    QString codeSentNotice() const;
    QString logInLabel() const;
    QString nextLabel() const;
    QString createLabel() const;

    // A tab tapped, also the selected one: back to step 0, no code sent, no error.
    Q_INVOKABLE void selectTab(bool signUp);
    Q_INVOKABLE void toggleShowPassword();
    // Enter in the sign-up e-mail: sends the code unless one was sent, then
    // asks for the focus in the code input.
    Q_INVOKABLE void submitEmail();
    // "Next", or Enter in the code input: on to the password step.
    Q_INVOKABLE void submitCode();
    // "Change": back to step 0 with the code kept.
    Q_INVOKABLE void changeEmail();
    // Enter in the password input: logs in or creates the account when enabled.
    Q_INVOKABLE void submitPassword();
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void logIn();
    Q_INVOKABLE void signUp();

signals:
    void changed();
    // The tokens are saved; the root flow moves on. The form stays busy.
    void done();
    void focusCodeRequested();
    void focusPasswordRequested();

private:
    struct Failure {
        QString zh;
        QString en;
    };

    QCoro::Task<> _prefill(quint64 run);
    QCoro::Task<> _sendCode();
    QCoro::Task<> _signIn(bool signUp);
    void _start();
    void _fail(std::exception_ptr failure);
    QString _busyOr(const QString &zh, const QString &en) const;
    QString _pick(const QString &zh, const QString &en) const;

    Providers *_providers;
    // Bumped by open and close: work begun under another number is dropped.
    quint64 _run = 0;
    std::shared_ptr<AuthApi> _api;

    bool _signUp = false;
    int _registerStep = 0;
    bool _codeSent = false;
    bool _busy = false;
    bool _showPassword = false;
    std::optional<Failure> _error;
    QString _email;
    QString _code;
    QString _password;
};
