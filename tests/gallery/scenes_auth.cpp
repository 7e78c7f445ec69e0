/*
 * Builds the sign-in and onboarding scenes from a few shared coroutines. Each helper first
 * registers the backend's answer, then launches signed out, then drives the AuthForm view as a
 * user would and waits for the state the picture needs. codeSent builds on signUp, signUpFails on
 * codeSent, and logInFails and onboarding on logIn. setUp runs once in the first variant, which is
 * Chinese in both variant lists, so helpers wait on the Chinese texts. Only the beforePicture
 * hook, which runs in every variant, picks its text by language.
 */
#include "fake_backend.h"
#include "sample_account.h"
#include "scene.h"
#include "scene_world.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "ui/auth/auth_form.h"
#include "ui/onboarding/onboarding_view.h"
#include "ui/view_providers.h"

#include <QJsonObject>
#include <QQuickItem>
#include <optional>

// The sign-in screen in each of its states, and onboarding after it.
namespace {

const QString codePath = QStringLiteral("/v1/auth/code");
const QString loginPath = QStringLiteral("/v1/auth/login");
const QString registerPath = QStringLiteral("/v1/auth/register");
const QString newEmail = QStringLiteral("mei@example.com");

// The error body carries both languages, so whichever the form shows, the failure message it waits
// for is there.
FakeAnswer failure(int status, const char *zh, const char *en)
{
    return FakeAnswer::json(status, {{QStringLiteral("message_zh"), QString::fromUtf8(zh)},
                                     {QStringLiteral("message_en"), QString::fromUtf8(en)}});
}

FakeAnswer tokens()
{
    return FakeAnswer::json(200, {{QStringLiteral("access_token"), SampleAccount::accessToken},
                                  {QStringLiteral("refresh_token"), SampleAccount::refreshToken}});
}

AuthForm *form(SceneWorld &w)
{
    return w.views()->auth();
}

// Signed out, the sign-up tab with a new address typed in.
QCoro::Task<> signUp(SceneWorld &w)
{
    co_await w.launch();
    co_await w.untilShown(QStringLiteral("注册"));
    form(w)->selectTab(true);
    form(w)->setEmail(newEmail);
}

// As above, with a code sent to that address.
QCoro::Task<> codeSent(SceneWorld &w)
{
    // A 204 with an empty body is enough for the form to count the code as sent.
    w.backend.answer("POST", codePath, FakeAnswer::text(204, {}));
    co_await signUp(w);
    form(w)->sendCode();
    co_await w.until([&] { return form(w)->codeSent(); }, QStringLiteral("the code sent"));
}

// The log-in tab filled in and submitted; without an answer the backend is down.
QCoro::Task<> logIn(SceneWorld &w, std::optional<FakeAnswer> answer)
{
    // With an answer it is registered before launch, so the first log-in request already meets it.
    if (answer)
        w.backend.answer("POST", loginPath, std::move(*answer));
    co_await w.launch();
    // The backend is stopped only after launch, so starting the app still reaches it and only the
    // log-in request goes unanswered.
    if (!answer)
        w.backend.stop();
    co_await w.untilShown(QStringLiteral("登录"));
    form(w)->setEmail(SampleAccount::email);
    form(w)->setPassword(QStringLiteral("wrong-horse"));
    form(w)->logIn();
}

QCoro::Task<> logInFails(SceneWorld &w, std::optional<FakeAnswer> answer)
{
    co_await logIn(w, std::move(answer));
    co_await w.until([&] { return !form(w)->error().isEmpty(); }, QStringLiteral("the error"));
}

// Step 2 of sign-up, the password typed and the account requested.
QCoro::Task<> signUpFails(SceneWorld &w, FakeAnswer answer)
{
    w.backend.answer("POST", registerPath, std::move(answer));
    co_await codeSent(w);
    // Step 1 is passed with the code before the password is typed; the register answer set above
    // then fails the request, and the form's error text ends the wait.
    form(w)->setCode(QStringLiteral("482913"));
    form(w)->submitCode();
    form(w)->setPassword(QStringLiteral("correct-horse"));
    form(w)->signUp();
    co_await w.until([&] { return !form(w)->error().isEmpty(); }, QStringLiteral("the error"));
}

// Signed in for the first time on this device: onboarding, on the given page.
QCoro::Task<> onboarding(SceneWorld &w, int page)
{
    // A token answer signs in; with no onboarded flag in the fresh keychain, the app shows
    // onboarding, whose skip text is awaited before the page is set.
    co_await logIn(w, tokens());
    co_await w.untilShown(QStringLiteral("跳过"));
    // Pages count from zero: onboarding-1 passes 0 and onboarding-3 passes 2.
    w.views()->onboarding()->setPage(page);
}

const SceneList scenes{
    {QStringLiteral("sign-up"), [](SceneWorld &w) { return signUp(w); }},
    {QStringLiteral("sign-up-code-sent"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await codeSent(w);
         co_await w.untilShown(QStringLiteral("验证码已发送至 ") + newEmail);
     }},
    {QStringLiteral("sign-up-step-2"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await codeSent(w);
         form(w)->setCode(QStringLiteral("482913"));
         form(w)->submitCode();
         co_await w.untilShown(QStringLiteral("改邮箱"));
     }},
    {QStringLiteral("sign-in-busy"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // A held answer keeps the log-in request open, so the form stays busy for the picture.
         FakeAnswer held = tokens();
         held.held = true;
         co_await logIn(w, held);
         // The busy button shows "..." while the request is held.
         co_await w.untilShown(QStringLiteral("..."));
     }},
    {QStringLiteral("sign-in-wrong-password"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await logInFails(w, failure(401, "邮箱或密码错误", "Incorrect e-mail or password"));
     }},
    {QStringLiteral("sign-in-network-error"),
     [](SceneWorld &w) -> QCoro::Task<> { co_await logInFails(w, std::nullopt); }},
    {QStringLiteral("sign-up-wrong-code"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await signUpFails(w, failure(400, "验证码错误或已过期",
                                         "The verification code is wrong or has expired"));
     }},
    {QStringLiteral("sign-up-existing-account"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await signUpFails(w, failure(409, "该邮箱已注册，请直接登录",
                                         "This e-mail is already registered. Please log in."));
     }},
    {QStringLiteral("onboarding-1"), [](SceneWorld &w) { return onboarding(w, 0); }},
    {QStringLiteral("onboarding-2"), [](SceneWorld &w) { return onboarding(w, 1); }},
    {QStringLiteral("onboarding-3"), [](SceneWorld &w) { return onboarding(w, 2); }},
    // The skip button as Tab leaves it: its focus ring near the window's corner.
    {QStringLiteral("onboarding-skip-focused"), [](SceneWorld &w) { return onboarding(w, 0); },
     [](SceneWorld &w) -> QCoro::Task<> {
         // The skip item is found again in each variant, since its text changes with the language.
         QQuickItem *skip = co_await w.untilShown(w.variant().zh ? QStringLiteral("跳过")
                                                                 : QStringLiteral("Skip"));
         skip->forceActiveFocus(Qt::TabFocusReason);
     }},
};

} // namespace
