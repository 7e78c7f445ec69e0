/*
 * Tests for AuthForm, the log-in and sign-up form, run against a fake backend. FormFixture builds
 * a signed-out ClientFixture with the form open and the code endpoint answering 204, so sending a
 * code succeeds unless a test says otherwise. Tests type through the setters, trigger the form's
 * actions and check the enabled states, labels, error banner and busy flag, the JSON bodies that
 * reach the /v1/auth endpoints and the auth state afterwards. selectTab(true) picks sign-up, which
 * has two steps: registerStep 0 for the e-mail and code, and step 1 for the password.
 */
#include "client_fixture.h"
#include "state/app_text_holder.h"
#include "state/locale_controller.h"
#include "ui/auth/auth_form.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Auth endpoints the fake backend answers and counts hits on.
const QString codePath = QStringLiteral("/v1/auth/code");
const QString loginPath = QStringLiteral("/v1/auth/login");
const QString registerPath = QStringLiteral("/v1/auth/register");

// Error body in the shape the backend uses for refusals: one message per language.
QJsonObject errorBody(const QString &zh, const QString &en)
{
    return {{QStringLiteral("message_zh"), zh}, {QStringLiteral("message_en"), en}};
}

// A signed-out client with the form open.
struct FormFixture {
    // Declared before form, so the client and its providers exist when the form is built from
    // them.
    ClientFixture client;
    AuthForm form{client.providers.get()};

    FormFixture()
    {
        // Sending a code succeeds by default; tests that need a refusal answer this path again.
        client.backend.answer("POST", codePath, FakeAnswer::text(204, {}));
        form.open();
    }

    void setLang(AppLang lang) { client.providers->localeProvider()->set(lang); }

    // Returns true once one more code request than before has reached the backend and the form is
    // no longer busy; counting from "before" lets a test send a second time. Returns false if that
    // does not happen within qWaitFor's default timeout.
    bool sendCode()
    {
        const int before = client.backend.hits("POST", codePath);
        form.sendCode();
        return QTest::qWaitFor(
            [&] { return client.backend.hits("POST", codePath) > before && !form.busy(); });
    }
};

} // namespace

class TestAuthForm : public QObject {
    Q_OBJECT
private slots:
    void enabledStates_data();
    void enabledStates();
    void busyDisablesEveryAction();
    void logInSendsTrimmedEmailAndPasswordAsTyped();
    void signUpSendsTrimmedEmailAndCode();
    void failuresShowTheirMessage_data();
    void failuresShowTheirMessage();
    void sendingTwiceResends();
    void stepsKeepTheirInputs();
    void lastEmailIsPrefilled();
    void logInHandsOverTheDeviceLimit();
    void closedFormDropsLateAnswers();
};

void TestAuthForm::enabledStates_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("codeSent");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("logIn");
    QTest::addColumn<bool>("sendCode");
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("create");
    // Rows trace the rules: log in needs an e-mail shape and any password; send code needs the
    // shape alone; next needs a sent code of six digits; create also needs a password of at least
    // six characters, where blanks count.
    const QString email = QStringLiteral("mei@example.com");
    QTest::newRow("nothing typed")
        << QString() << QString() << false << QString() << false << false << false << false;
    QTest::newRow("e-mail without password")
        << email << QString() << false << QString() << false << true << false << false;
    QTest::newRow("e-mail and password")
        << email << QStringLiteral("x") << false << QString() << true << true << false << false;
    QTest::newRow("blanks around the e-mail")
        << QStringLiteral("  mei@example.com ") << QStringLiteral("x") << false << QString() << true
        << true << false << false;
    // The shape is matched anywhere in the text, so surrounding words still pass.
    QTest::newRow("shape anywhere in the text")
        << QStringLiteral("to: a@b.c please") << QStringLiteral("x") << false << QString() << true
        << true << false << false;
    QTest::newRow("no dot after the at") << QStringLiteral("mei@example") << QStringLiteral("x")
                                         << false << QString() << false << false << false << false;
    QTest::newRow("blank before the at")
        << QStringLiteral("mei @example.com") << QStringLiteral("x") << false << QString() << false
        << false << false << false;
    // Six digits are not enough for next without a sent code.
    QTest::newRow("full code, none sent") << email << QString() << false << QStringLiteral("123456")
                                          << false << true << false << false;
    QTest::newRow("code of five") << email << QString() << true << QStringLiteral("12345") << false
                                  << true << false << false;
    QTest::newRow("code of six") << email << QString() << true << QStringLiteral("123456") << false
                                 << true << true << false;
    // A five-character password blocks create, while six blanks in the next row pass, so the
    // length is counted without trimming.
    QTest::newRow("password of five") << email << QStringLiteral("12345") << true
                                      << QStringLiteral("123456") << true << true << true << false;
    QTest::newRow("six blanks") << email << QStringLiteral("      ") << true
                                << QStringLiteral("123456") << true << true << true << true;
}

void TestAuthForm::enabledStates()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, codeSent);
    QFETCH(QString, code);
    FormFixture f;
    f.form.selectTab(true);
    // The code goes to another address first; the row's e-mail then replaces it, and codeSent
    // stays true, so changing the e-mail does not withdraw a sent code.
    f.form.setEmail(QStringLiteral("send@example.com"));
    if (codeSent)
        QVERIFY(f.sendCode());
    f.form.setEmail(email);
    f.form.setCode(code);
    f.form.setPassword(password);
    QCOMPARE(f.form.codeSent(), codeSent);
    // QTEST compares the value against the named column of the current row.
    QTEST(f.form.logInEnabled(), "logIn");
    QTEST(f.form.sendCodeEnabled(), "sendCode");
    QTEST(f.form.nextEnabled(), "next");
    QTEST(f.form.createEnabled(), "create");
}

void TestAuthForm::busyDisablesEveryAction()
{
    FormFixture f;
    // The answer is delayed 60 s, which keeps the log-in in flight for the rest of the test.
    f.client.backend.answer("POST", loginPath, FakeAnswer{200, {}, {}, 60s});
    f.form.setEmail(QStringLiteral("mei@example.com"));
    f.form.setPassword(QStringLiteral("secret"));
    f.form.setCode(QStringLiteral("123456"));
    QCOMPARE(f.form.logInLabel(), QStringLiteral("登录"));
    // Busy starts as soon as logIn is called, without waiting for the request.
    f.form.logIn();
    QVERIFY(f.form.busy());
    QVERIFY(!f.form.logInEnabled());
    QVERIFY(!f.form.sendCodeEnabled());
    QVERIFY(!f.form.createEnabled());
    QCOMPARE(f.form.logInLabel(), QStringLiteral("..."));
    QCOMPARE(f.form.nextLabel(), QStringLiteral("..."));
    QCOMPARE(f.form.createLabel(), QStringLiteral("..."));
    // Actions tried while busy send nothing: one log-in request in total and no code request.
    f.form.logIn();
    f.form.submitEmail();
    QTRY_COMPARE(f.client.backend.hits("POST", loginPath), 1);
    QCOMPARE(f.client.backend.hits("POST", codePath), 0);
}

void TestAuthForm::logInSendsTrimmedEmailAndPasswordAsTyped()
{
    FormFixture f;
    f.client.backend.answer("POST", loginPath,
                            FakeAnswer::json(200, ClientFixture::tokens(u"a1"_s, u"r1"_s)));
    QSignalSpy done(&f.form, &AuthForm::done);
    // The e-mail carries a tab and blanks around it, which must be trimmed; the password's blanks
    // must stay as typed.
    f.form.setEmail(QStringLiteral(" \tmei@example.com  "));
    f.form.setPassword(QStringLiteral(" pa ss "));
    f.form.submitPassword();
    QTRY_COMPARE(done.size(), 1);

    const QJsonObject body = f.client.backend.requests().last().json();
    QCOMPARE(body.value(u"email"_s).toString(), QStringLiteral("mei@example.com"));
    QCOMPARE(body.value(u"password"_s).toString(), QStringLiteral(" pa ss "));
    const QJsonObject device = body.value(u"device"_s).toObject();
    QCOMPARE(device.value(u"platform"_s).toString(), QStringLiteral("macos"));
    // Only the length of the device id is checked, not its content.
    QCOMPARE(device.value(u"id"_s).toString().size(), 36);
    // The trimmed e-mail is stored after a successful log-in; lastEmailIsPrefilled reads the same
    // key back.
    QCOMPARE(f.client.storage.peek(QStringLiteral("velquin_last_email")),
             std::optional(QStringLiteral("mei@example.com")));
    QCOMPARE(f.client.providers->authProvider()->state().accessToken, std::optional(u"a1"_s));
    // The root flow replaces the screen; until then it stays busy.
    QVERIFY(f.form.busy());
}

void TestAuthForm::signUpSendsTrimmedEmailAndCode()
{
    FormFixture f;
    f.client.backend.answer("POST", registerPath,
                            FakeAnswer::json(201, ClientFixture::tokens(u"a2"_s, u"r2"_s)));
    QSignalSpy done(&f.form, &AuthForm::done);
    QSignalSpy focusCode(&f.form, &AuthForm::focusCodeRequested);
    QSignalSpy focusPassword(&f.form, &AuthForm::focusPasswordRequested);
    f.form.selectTab(true);
    f.form.setEmail(QStringLiteral(" new@example.com "));
    f.form.submitEmail();
    // The code field is asked for focus at once, before the code request has been answered.
    QCOMPARE(focusCode.size(), 1);
    QTRY_VERIFY(f.form.codeSent());
    QCOMPARE(f.client.backend.requests().last().json().value(u"email"_s).toString(),
             QStringLiteral("new@example.com"));

    f.form.setCode(QStringLiteral(" 12345"));
    f.form.submitCode();
    // Step 1 is the password step, and the password field is asked for focus.
    QCOMPARE(f.form.registerStep(), 1);
    QCOMPARE(focusPassword.size(), 1);
    f.form.setPassword(QStringLiteral("  six  "));
    f.form.submitPassword();
    QTRY_COMPARE(done.size(), 1);

    const QJsonObject body = f.client.backend.requests().last().json();
    QCOMPARE(f.client.backend.requests().last().path, registerPath);
    QCOMPARE(body.value(u"email"_s).toString(), QStringLiteral("new@example.com"));
    // The code reaches the backend without its leading blank.
    QCOMPARE(body.value(u"code"_s).toString(), QStringLiteral("12345"));
    // The password is sent untrimmed, as at log-in.
    QCOMPARE(body.value(u"password"_s).toString(), QStringLiteral("  six  "));
    QVERIFY(body.value(u"device"_s).isObject());
    QVERIFY(f.client.providers->authProvider()->state().isLoggedIn());
}

void TestAuthForm::failuresShowTheirMessage_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("zh");
    QTest::addColumn<QString>("en");
    // Compact JSON bodies in the backend's refusal shape.
    const auto server = [](const char *zh, const char *en) {
        return QJsonDocument(errorBody(QString::fromUtf8(zh), QString::fromUtf8(en)))
            .toJson(QJsonDocument::Compact);
    };
    QTest::newRow("wrong code") << registerPath << 400
                                << server("验证码错误", "Invalid verification code")
                                << QStringLiteral("验证码错误")
                                << QStringLiteral("Invalid verification code");
    QTest::newRow("existing account")
        << registerPath << 409 << server("该邮箱已注册", "This email is already registered")
        << QStringLiteral("该邮箱已注册") << QStringLiteral("This email is already registered");
    QTest::newRow("wrong password")
        << loginPath << 401 << server("邮箱或密码错误", "Wrong email or password")
        << QStringLiteral("邮箱或密码错误") << QStringLiteral("Wrong email or password");
    QTest::newRow("code refused") << codePath << 429 << server("请稍后再试", "Try again later")
                                  << QStringLiteral("请稍后再试")
                                  << QStringLiteral("Try again later");
    // A body that is not JSON gives the generic text with the HTTP status in each language.
    QTest::newRow("no server message")
        << loginPath << 502 << QByteArray("Bad gateway") << QStringLiteral("操作失败 (HTTP 502)")
        << QStringLiteral("Request failed (HTTP 502)");
    // A 200 whose body is a JSON array cannot be read as tokens, so it fails with the try-again
    // text.
    QTest::newRow("unreadable success")
        << loginPath << 200 << QByteArray("[1,2]") << QStringLiteral("操作失败,请稍后重试")
        << QStringLiteral("Something went wrong, please try again");
    // -1 stands for stopping the backend; the English text is checked as a prefix, since the
    // network error's description follows it.
    QTest::newRow("network") << loginPath << -1 << QByteArray()
                             << QStringLiteral("网络请求失败，请检查连接后重试")
                             << QStringLiteral("Network error: ");
}

void TestAuthForm::failuresShowTheirMessage()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FormFixture f;
    // A stopped backend makes the request fail at the network level instead of with a status.
    if (status < 0)
        f.client.backend.stop();
    else
        f.client.backend.answer("POST", path, FakeAnswer::text(status, body, "application/json"));
    f.form.setEmail(QStringLiteral("mei@example.com"));
    f.form.setPassword(QStringLiteral("secret"));
    f.form.setCode(QStringLiteral("123456"));
    QSignalSpy done(&f.form, &AuthForm::done);
    // Each row's path decides how it is reached: log in from the first tab; register through a
    // sent code, step 1 and signUp; the code path through a plain sendCode.
    if (path == loginPath) {
        f.form.logIn();
    } else {
        f.form.selectTab(true);
        if (path == registerPath) {
            // The register rows first need a successful code send, which the fixture's default 204
            // answer gives.
            QVERIFY(f.sendCode());
            f.form.submitCode();
            f.form.signUp();
        } else {
            f.form.sendCode();
        }
    }
    // The banner is read only after the failed request has ended.
    QTRY_VERIFY(!f.form.busy());
    QTEST(f.form.error(), "zh");
    QCOMPARE(done.size(), 0);
    // The banner follows the language; a network failure adds its description.
    QFETCH(QString, en);
    f.setLang(AppLang::en);
    if (status < 0)
        QVERIFY2(f.form.error().startsWith(en) && f.form.error().size() > en.size(),
                 qPrintable(f.form.error()));
    else
        QCOMPARE(f.form.error(), en);
    // A new request clears it.
    f.client.backend.answer("POST", codePath, FakeAnswer::text(204, {}));
    f.form.selectTab(true);
    QCOMPARE(f.form.error(), QString());
}

void TestAuthForm::sendingTwiceResends()
{
    FormFixture f;
    f.form.selectTab(true);
    f.form.setEmail(QStringLiteral("mei@example.com"));
    QCOMPARE(f.form.sendCodeLabel(), QStringLiteral("发送验证码"));
    QVERIFY(f.sendCode());
    QCOMPARE(f.form.sendCodeLabel(), QStringLiteral("重新发送"));
    f.setLang(AppLang::en);
    // The resend label follows the language just as the banner does.
    QCOMPARE(f.form.sendCodeLabel(), QStringLiteral("Resend"));
    QVERIFY(f.sendCode());
    // Both sends reached the backend.
    QCOMPARE(f.client.backend.hits("POST", codePath), 2);
    // Enter in the e-mail does not send again once a code is out.
    f.form.submitEmail();
    QCOMPARE(f.client.backend.hits("POST", codePath), 2);
    f.form.setEmail(QStringLiteral("mei@example.org"));
    // The notice names the e-mail as it is now, not the one the code went to.
    QCOMPARE(f.form.codeSentNotice(), QStringLiteral("Code sent to mei@example.org"));
}

void TestAuthForm::stepsKeepTheirInputs()
{
    FormFixture f;
    f.form.selectTab(true);
    f.form.setEmail(QStringLiteral("mei@example.com"));
    // Seven digits are cut to six.
    f.form.setCode(QStringLiteral("1234567"));
    QCOMPARE(f.form.code(), QStringLiteral("123456"));
    // Even with six digits, submitCode stays on step 0 until a code has been sent.
    f.form.submitCode();
    QCOMPARE(f.form.registerStep(), 0);
    QVERIFY(f.sendCode());
    f.form.setCode(QStringLiteral("12345"));
    f.form.submitCode();
    QCOMPARE(f.form.registerStep(), 0);
    f.form.setCode(QStringLiteral("123456"));
    f.form.submitCode();
    QCOMPARE(f.form.registerStep(), 1);
    // changeEmail returns to step 0 but keeps the code and the sent state, so next stays enabled.
    f.form.changeEmail();
    QCOMPARE(f.form.registerStep(), 0);
    QVERIFY(f.form.nextEnabled());

    f.form.setPassword(QStringLiteral("secret"));
    // Moving to the log-in tab forgets the sent code but keeps the e-mail and password.
    f.form.selectTab(false);
    QVERIFY(!f.form.codeSent());
    QCOMPARE(f.form.email(), QStringLiteral("mei@example.com"));
    QCOMPARE(f.form.password(), QStringLiteral("secret"));
    f.form.selectTab(true);
    // Back on sign-up, next is off because the code no longer counts as sent.
    QVERIFY(!f.form.nextEnabled());
}

void TestAuthForm::lastEmailIsPrefilled()
{
    ClientFixture client;
    // The stored e-mail is written, and the write awaited, before the form exists.
    awaitTask(client.storage.write(QStringLiteral("velquin_last_email"),
                                   QStringLiteral("mei@example.com")));
    AuthForm form(client.providers.get());
    form.open();
    // The prefill arrives after open() returns, hence QTRY.
    QTRY_COMPARE(form.email(), QStringLiteral("mei@example.com"));
    QVERIFY(!form.logInEnabled());
    form.setPassword(QStringLiteral("x"));
    QVERIFY(form.logInEnabled());
    // Shown again: a fresh form, prefilled again.
    form.close();
    form.open();
    // Closing and opening again clears the password.
    QCOMPARE(form.password(), QString());
    QTRY_COMPARE(form.email(), QStringLiteral("mei@example.com"));
}

void TestAuthForm::logInHandsOverTheDeviceLimit()
{
    FormFixture f;
    DeviceLimitHolder *limit = f.client.providers->deviceLimitProvider();
    QJsonObject tokens = ClientFixture::tokens(u"a1"_s, u"r1"_s);
    // The log-in answer carries a device limit of 2 alongside the tokens.
    tokens.insert(u"device_limit"_s, QJsonObject{{u"max_devices"_s, 2}});
    f.client.backend.enqueue("POST", loginPath, FakeAnswer::json(200, tokens));
    // When the tokens arrive the notice is already there.
    std::optional<DeviceLimit> atSignIn;
    // Records the limit at the moment the auth state changes, to check the order of the two
    // updates.
    connect(f.client.providers->authProvider(), &AuthNotifier::changed, &f.form,
            [&] { atSignIn = limit->state(); });
    QSignalSpy done(&f.form, &AuthForm::done);
    f.form.setEmail(QStringLiteral("mei@example.com"));
    f.form.setPassword(QStringLiteral("secret"));
    f.form.logIn();
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(atSignIn, std::optional(DeviceLimit{2}));

    // A log-in without a notice clears an older one.
    f.client.backend.enqueue("POST", loginPath,
                             FakeAnswer::json(200, ClientFixture::tokens(u"a2"_s, u"r2"_s)));
    // A successful log-in leaves the form busy, so it is opened again to take a second log-in.
    f.form.open();
    f.form.setEmail(QStringLiteral("mei@example.com"));
    f.form.setPassword(QStringLiteral("secret"));
    f.form.logIn();
    QTRY_COMPARE(done.size(), 2);
    // The second answer has no device_limit, and the stored limit goes back to nullopt.
    QCOMPARE(limit->state(), std::nullopt);
}

void TestAuthForm::closedFormDropsLateAnswers()
{
    FormFixture f;
    f.client.backend.answer("POST", loginPath,
                            FakeAnswer{401, {}, R"({"message_en":"late"})", 200ms});
    QSignalSpy changed(&f.form, &AuthForm::changed);
    f.form.setEmail(QStringLiteral("mei@example.com"));
    f.form.setPassword(QStringLiteral("secret"));
    f.form.logIn();
    QTRY_COMPARE(f.client.backend.hits("POST", loginPath), 1);
    f.form.close();
    // Counted after close, so only emissions caused by the late answer are compared below.
    const int changes = changed.size();
    // Past the moment the answer would have come.
    QTest::qWait(400);
    QCOMPARE(changed.size(), changes);
    // The late refusal leaves the banner empty.
    QCOMPARE(f.form.error(), QString());
}

// Runs the cases without a GUI application; the moc include is needed for the Q_OBJECT class in
// this .cpp.
QTEST_GUILESS_MAIN(TestAuthForm)
#include "tst_auth_form.moc"
