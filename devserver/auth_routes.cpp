/*
 * Implements the account routes over the shared Backend and registers them on the ApiServer. A
 * sign-up code comes first and is printed on the console. Registration checks every field and the
 * code, hashes the password while the event loop keeps running, then stores the account and signs
 * the device in within one transaction, and only after that uses up the code. Log-in verifies the
 * password the same way and signs in within a transaction. Renewal swaps a refresh token for a new
 * pair, and the web ticket needs a live session.
 */
#include "auth_routes.h"

#include "api_server.h"
#include "backend.h"
#include "console.h"
#include "database.h"
#include "http_reply.h"

#include <QDateTime>
#include <QJsonArray>

namespace {

// Bounds count QString characters (UTF-16 units). Registration enforces both. Log-in checks only
// the upper one and treats a longer password as wrong without hashing it.
constexpr int minPasswordLength = 6;
constexpr int maxPasswordLength = 128;

// A missing or non-text "email" becomes an empty string, so it meets the same normalising and
// plausibility checks as any other value.
QString emailField(const QJsonObject &body)
{
    return Accounts::normalEmail(textField(body, QStringLiteral("email")).value_or(QString()));
}

QHttpServerResponse invalidEmail()
{
    return badRequest(QStringLiteral("邮箱格式不正确"),
                      QStringLiteral("Please enter a valid e-mail address"));
}

QHttpServerResponse emailTaken()
{
    return errorReply(Status::Conflict, QStringLiteral("EMAIL_TAKEN"),
                      QStringLiteral("该邮箱已注册，请直接登录"),
                      QStringLiteral("This e-mail is already registered. Please log in."));
}

QHttpServerResponse invalidDevice()
{
    return badRequest(QStringLiteral("设备信息无效"),
                      QStringLiteral("The device description is missing or invalid"));
}

// "expires_in" is the access lifetime the caller passes in, not something read from the pair
// itself.
QJsonObject tokenBody(const TokenPair &pair, int accessTtl)
{
    return {{QStringLiteral("access_token"), pair.accessToken},
            {QStringLiteral("refresh_token"), pair.refreshToken},
            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
            {QStringLiteral("expires_in"), accessTtl}};
}

// Records the sign-in of the device and hands it its first token pair.
TokenPair signIn(Backend &backend, const Account &account, const DeviceMeta &device)
{
    // Usage history is seeded only when Devices::signIn yields true, stamped with the current
    // time. A token pair for this account and device is issued either way.
    if (backend.devices.signIn(account.id, device))
        backend.usage.seedHistory(account.id, device.uuid, QDateTime::currentSecsSinceEpoch());
    return backend.sessions.issue({account.id, device.uuid});
}

QHttpServerResponse sendCode(Backend &backend, const QHttpServerRequest &request)
{
    const auto body = jsonBody(request);
    if (!body)
        return malformedBody();
    const QString email = emailField(*body);
    if (!Accounts::plausibleEmail(email))
        return invalidEmail();
    // An address that already has an account gets 409 before any code is issued, so registered
    // users never receive one.
    if (backend.accounts.find(email))
        return emailTaken();
    const QString code = backend.codes.issue(email);
    // The code goes to the console and nowhere else, which is how the person signing up learns it
    // here.
    consoleLine(QStringLiteral("sign-up code for %1: %2 (valid 10 minutes)").arg(email, code));
    return jsonReply({{QStringLiteral("ok"), true},
                      {QStringLiteral("expires_in"), SignupCodes::lifetimeSeconds}});
}

QCoro::Task<QHttpServerResponse> registerAccount(Backend &backend, QByteArray bytes)
{
    const auto body = jsonBody(bytes);
    if (!body)
        co_return malformedBody();
    const QString email = emailField(*body);
    const QString code = textField(*body, QStringLiteral("code")).value_or(QString());
    const QJsonValue password = body->value(QStringLiteral("password"));
    const auto device = DeviceMeta::fromJson(body->value(QStringLiteral("device")));
    // Every check that costs nothing runs before the password hash, so a request that will be
    // refused never pays for hashing.
    if (!Accounts::plausibleEmail(email))
        co_return invalidEmail();
    // The password must be a JSON string. For example, 5 characters gives 400, while 6 and 128
    // pass.
    if (!password.isString() || password.toString().size() < minPasswordLength ||
        password.toString().size() > maxPasswordLength)
        co_return badRequest(QStringLiteral("密码长度需为 6 到 128 位"),
                             QStringLiteral("The password must have 6 to 128 characters"));
    if (!device)
        co_return invalidDevice();
    if (backend.accounts.find(email))
        co_return emailTaken();
    if (!backend.codes.check(email, code))
        co_return errorReply(Status::BadRequest, QStringLiteral("INVALID_CODE"),
                             QStringLiteral("验证码错误或已过期"),
                             QStringLiteral("The verification code is wrong or has expired"));
    // Hashing happens outside any transaction because it waits. The account could be registered by
    // another request during that wait, which the insert below reveals.
    const QString digest = co_await Accounts::digestOf(password.toString());
    std::optional<TokenPair> tokens;
    // Inserting the account, recording the device and issuing tokens commit together. A
    // StorageFailure thrown inside rolls all of them back.
    backend.db.inTransaction([&] {
        if (const auto account = backend.accounts.insert(email, digest))
            tokens = signIn(backend, *account, *device);
    });
    // tokens stays empty only when insert yielded no account, for example because the address was
    // taken while the hash ran. This is answered as a taken address.
    if (!tokens)
        co_return emailTaken();
    // Used up only now that the account is stored: a failed sign-up keeps it.
    backend.codes.forget(email);
    consoleLine(QStringLiteral("account created for ") + email);
    co_return jsonReply(tokenBody(*tokens, backend.options.accessTtlSeconds), Status::Created);
}

QCoro::Task<QHttpServerResponse> login(Backend &backend, QByteArray bytes)
{
    const auto body = jsonBody(bytes);
    if (!body)
        co_return malformedBody();
    const QString email = emailField(*body);
    const QJsonValue password = body->value(QStringLiteral("password"));
    const auto device = DeviceMeta::fromJson(body->value(QStringLiteral("device")));
    // The device is checked before the password, so a bad device description costs no hash. The
    // e-mail is not checked for plausibility here, so a bad address just fails verification.
    if (!device)
        co_return invalidDevice();
    std::optional<Account> account;
    // A password that is not a string or is over 128 characters skips verification. It gets the
    // same 401 as a wrong one, which does not reveal which field failed.
    if (password.isString() && password.toString().size() <= maxPasswordLength)
        account = co_await backend.accounts.verify(email, password.toString());
    if (!account)
        co_return errorReply(Status::Unauthorized, QStringLiteral("INVALID_CREDENTIALS"),
                             QStringLiteral("邮箱或密码错误"),
                             QStringLiteral("Incorrect e-mail or password"));
    QJsonObject reply;
    QList<DeviceRecord> devices;
    // The list is read in the same transaction as the sign-in, so it already includes this device.
    backend.db.inTransaction([&] {
        reply = tokenBody(signIn(backend, *account, *device), backend.options.accessTtlSeconds);
        devices = backend.devices.list(account->id);
    });
    // Over the limit the device still signs in, so it can free a slot.
    if (devices.size() > backend.options.deviceLimit) {
        QJsonArray brief;
        for (const DeviceRecord &record : devices)
            brief.append(Devices::toBriefJson(record));
        // Example: with a limit of 3 and four devices listed, the reply carries max_devices 3 and
        // all four briefs. With exactly three listed, nothing is added.
        reply.insert(QStringLiteral("device_limit"),
                     QJsonObject{{QStringLiteral("max_devices"), backend.options.deviceLimit},
                                 {QStringLiteral("devices"), brief}});
    }
    co_return jsonReply(reply);
}

QHttpServerResponse refresh(Backend &backend, const QHttpServerRequest &request)
{
    const auto body = jsonBody(request);
    if (!body)
        return malformedBody();
    // A missing token becomes an empty string passed to rotate. Any refusal from rotate gives 401,
    // and only the second member of its result, the new pair, is sent back.
    const auto rotated = backend.sessions.rotate(
        textField(*body, QStringLiteral("refresh_token")).value_or(QString()));
    if (!rotated)
        return errorReply(Status::Unauthorized, QStringLiteral("INVALID_REFRESH_TOKEN"),
                          QStringLiteral("登录已失效，请重新登录"),
                          QStringLiteral("Your session has ended. Please sign in again."));
    return jsonReply(tokenBody(rotated->second, backend.options.accessTtlSeconds));
}

} // namespace

// Every handler captures backend by reference, so the Backend must outlive the server's routes.
void addAuthRoutes(ApiServer &server, Backend &backend)
{
    using Method = ApiServer::Method;
    server.open(
        QStringLiteral("/v1/auth/code"), Method::Post,
        [&backend](const QHttpServerRequest &request) { return sendCode(backend, request); });
    // Both hash a password, which takes a while: they answer later.
    server.openAsync(
        QStringLiteral("/v1/auth/register"), Method::Post,
        [&backend](QByteArray body) { return registerAccount(backend, std::move(body)); });
    server.openAsync(QStringLiteral("/v1/auth/login"), Method::Post,
                     [&backend](QByteArray body) { return login(backend, std::move(body)); });
    server.open(
        QStringLiteral("/v1/auth/refresh"), Method::Post,
        [&backend](const QHttpServerRequest &request) { return refresh(backend, request); });
    // The ticket is tied to the account alone. The session's device is not passed to it.
    server.authed(QStringLiteral("/v1/auth/web-ticket"), Method::Post,
                  [&backend](const Session &session, const QHttpServerRequest &) {
                      return jsonReply(
                          {{QStringLiteral("ticket"), backend.tickets.issue(session.accountId)},
                           {QStringLiteral("expires_in"), WebTickets::lifetimeSeconds}});
                  });
}
