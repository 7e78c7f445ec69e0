/*
 * Backs the sign-in screen. Setters and enabled checks read the typed fields, while three
 * coroutines prefill the e-mail, send a code, and log in or register. A request needs the AuthApi
 * that open creates; close, which the destructor also runs, disposes of it and bumps _run. Each
 * coroutine remembers its run and a QPointer to the form, and after each await it drops its result
 * if the form is gone or another run began. A failure is stored as a Chinese and English pair.
 */
#include "ui/auth/auth_form.h"

#include "services/auth_api.h"
#include "services/auth_api_exception.h"
#include "services/device_identity.h"
#include "services/token_store.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "util/display_text.h"

#include <QPointer>
#include <QRegularExpression>

AuthForm::AuthForm(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
{
    connect(providers->appTextProvider(), &AppTextHolder::changed, this, &AuthForm::changed);
}

AuthForm::~AuthForm()
{
    close();
}

void AuthForm::open()
{
    // Ending the previous run first keeps an earlier visit's request from touching the fresh state
    // below.
    close();
    _api = std::make_shared<AuthApi>(_providers->platform().apiBaseUrl.toString(),
                                     _providers->platform().timing.request);
    _signUp = false;
    _registerStep = 0;
    _codeSent = false;
    _busy = false;
    _showPassword = false;
    _error.reset();
    _email.clear();
    _code.clear();
    _password.clear();
    emit changed();
    // The prefill is not awaited; it carries the current run so a later close or open voids it.
    _prefill(_run);
}

void AuthForm::close()
{
    // Bumped even without an API, so a pending prefill is dropped too.
    ++_run;
    if (_api) {
        _api->dispose();
        _api.reset();
    }
}

QCoro::Task<> AuthForm::_prefill(quint64 run)
{
    QPointer<AuthForm> self(this);
    std::optional<QString> email;
    try {
        email = co_await _providers->tokenStoreProvider()->loadLastEmail();
    } catch (...) {
        // Only a convenience: the field stays empty.
    }
    if (!self || self->_run != run || !email || email->isEmpty())
        co_return;
    _email = *email;
    emit changed();
}

QString AuthForm::_pick(const QString &zh, const QString &en) const
{
    return _providers->appTextProvider()->state().pick(zh, en);
}

QString AuthForm::error() const
{
    // The pair is picked on every read, so switching language retranslates a shown error.
    return _error ? withoutControls(_pick(_error->zh, _error->en)) : QString();
}

void AuthForm::setEmail(const QString &email)
{
    if (email == _email)
        return;
    _email = email;
    emit changed();
}

void AuthForm::setCode(const QString &code)
{
    // Pasting "123456789" keeps "123456"; truncation comes before the compare, so an over-long
    // paste matching the current six emits nothing.
    const QString kept = code.left(codeLength);
    if (kept == _code)
        return;
    _code = kept;
    emit changed();
}

void AuthForm::setPassword(const QString &password)
{
    if (password == _password)
        return;
    _password = password;
    emit changed();
}

bool AuthForm::emailValid() const
{
    // \S counts every Unicode blank, as in the other clients of the service.
    static const QRegularExpression shape(QStringLiteral("\\S+@\\S+\\.\\S+"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    return shape.match(_email).hasMatch();
}

bool AuthForm::logInEnabled() const
{
    return !_busy && emailValid() && !_password.isEmpty();
}

bool AuthForm::sendCodeEnabled() const
{
    return !_busy && emailValid();
}

bool AuthForm::nextEnabled() const
{
    // Unlike the other checks, busy is ignored here; submitCode only moves to step 1 and sends
    // nothing.
    return _codeSent && _code.size() == codeLength;
}

bool AuthForm::createEnabled() const
{
    return !_busy && _password.size() >= minPasswordLength;
}

QString AuthForm::sendCodeLabel() const
{
    return _codeSent ? _pick(QStringLiteral("重新发送"), QStringLiteral("Resend"))
                     : _pick(QStringLiteral("发送验证码"), QStringLiteral("Send code"));
}

QString AuthForm::codeSentNotice() const
{
    return _pick(QStringLiteral("验证码已发送至 "), QStringLiteral("Code sent to ")) + _email;
}

QString AuthForm::_busyOr(const QString &zh, const QString &en) const
{
    return _busy ? QStringLiteral("...") : _pick(zh, en);
}

QString AuthForm::logInLabel() const
{
    return _busyOr(QStringLiteral("登录"), QStringLiteral("Log in"));
}

QString AuthForm::nextLabel() const
{
    return _busyOr(QStringLiteral("下一步"), QStringLiteral("Next"));
}

QString AuthForm::createLabel() const
{
    return _busyOr(QStringLiteral("创建账户"), QStringLiteral("Create account"));
}

void AuthForm::selectTab(bool signUp)
{
    // The typed e-mail, code and password survive a tab switch.
    _signUp = signUp;
    _registerStep = 0;
    _codeSent = false;
    _error.reset();
    emit changed();
}

void AuthForm::toggleShowPassword()
{
    _showPassword = !_showPassword;
    emit changed();
}

void AuthForm::submitEmail()
{
    if (_busy || !emailValid())
        return;
    // A code already sent is not resent on Enter; the focus moves on either way, even while a send
    // is still running.
    if (!_codeSent)
        sendCode();
    emit focusCodeRequested();
}

void AuthForm::submitCode()
{
    if (!nextEnabled())
        return;
    _registerStep = 1;
    emit changed();
    emit focusPasswordRequested();
}

void AuthForm::changeEmail()
{
    _registerStep = 0;
    emit changed();
}

void AuthForm::submitPassword()
{
    if (_signUp)
        signUp();
    else
        logIn();
}

void AuthForm::sendCode()
{
    // Before open or after close there is no API, and the call does nothing.
    if (sendCodeEnabled() && _api)
        _sendCode();
}

void AuthForm::logIn()
{
    if (logInEnabled() && _api)
        _signIn(false);
}

void AuthForm::signUp()
{
    if (_signUp && _registerStep == 1 && createEnabled() && _api)
        _signIn(true);
}

void AuthForm::_start()
{
    _busy = true;
    _error.reset();
    emit changed();
}

void AuthForm::_fail(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AuthApiException &e) {
        _error = Failure{e.messageZh(), e.messageEn()};
    } catch (...) {
        // A reply the client cannot read, or a keychain that refused the tokens.
        _error = Failure{QStringLiteral("操作失败,请稍后重试"),
                         QStringLiteral("Something went wrong, please try again")};
    }
    // Clearing busy re-enables the buttons after a failed request.
    _busy = false;
    emit changed();
}

QCoro::Task<> AuthForm::_sendCode()
{
    _start();
    QPointer<AuthForm> self(this);
    const quint64 run = _run;
    // This copy keeps the AuthApi alive through the await even if close resets _api meanwhile.
    const std::shared_ptr<AuthApi> api = _api;
    std::exception_ptr failure;
    try {
        co_await api->sendCode(_email.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    // After close or a new open, the result is dropped: the fresh form neither shows the error nor
    // marks a code sent.
    if (!self || self->_run != run)
        co_return;
    if (failure) {
        _fail(failure);
        co_return;
    }
    _codeSent = true;
    _busy = false;
    emit changed();
}

QCoro::Task<> AuthForm::_signIn(bool signUp)
{
    _start();
    QPointer<AuthForm> self(this);
    const quint64 run = _run;
    const std::shared_ptr<AuthApi> api = _api;
    const QString email = _email.trimmed();
    const QString code = _code.trimmed();
    const QString password = _password;
    TokenStore *store = _providers->tokenStoreProvider();
    AuthNotifier *auth = _providers->authProvider();
    DeviceLimitHolder *deviceLimit = _providers->deviceLimitProvider();
    // self and run are locals of the coroutine frame, so this reference-capturing check stays
    // valid across awaits.
    const auto stillOpen = [&] { return self && self->_run == run; };

    std::exception_ptr failure;
    // Kept so that a failure after the limit is set can restore the previous limit.
    const std::optional<DeviceLimit> previousLimit = deviceLimit->state();
    bool limitSet = false;
    try {
        const DeviceMeta device = co_await _providers->deviceIdentityProvider()->meta();
        if (!stillOpen())
            co_return;
        AuthTokens tokens;
        if (signUp)
            tokens = co_await api->registerAccount(email, code, password, device);
        else
            tokens = co_await api->login(email, password, device);
        if (!stillOpen())
            co_return;
        try {
            co_await store->saveLastEmail(email);
        } catch (...) {
            // The prefill of the next visit is a convenience; signing in goes on.
        }
        if (!stillOpen())
            co_return;
        // The notice goes first, so that the signed-in state never shows a
        // screen the notice would replace at once.
        if (!signUp) {
            // Only log-in sets the limit from the tokens; registration leaves it unchanged.
            deviceLimit->set(tokens.deviceLimit);
            limitSet = true;
        }
        co_await auth->saveTokens(tokens);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The rollback does not depend on stillOpen; only showing the error does.
        if (limitSet)
            deviceLimit->set(previousLimit);
        if (stillOpen())
            _fail(failure);
        co_return;
    }
    // Saving the tokens may already have replaced the screen; the root flow
    // still has to hear that this sign-in finished.
    if (self)
        emit done();
}
