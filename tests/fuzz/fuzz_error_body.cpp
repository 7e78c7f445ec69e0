// Error bodies, and the success bodies beside them, as the auth calls and
// the connect call read them, over real HTTP from an in-process backend: any
// status, content type and body. A call may only fail as it promises to:
// AuthApiException or DecodeError for log-in, ConnectApiException for the
// configuration fetch.

#include "await_task.h"
#include "fuzz_app.h"
#include "fuzzed_reply.h"
#include "services/auth_api.h"
#include "services/auth_api_exception.h"
#include "services/connect_api.h"
#include "util/decode_error.h"

namespace {

FakeBackend *backend = nullptr;
AuthApi *authApi = nullptr;
ConnectApi *connectApi = nullptr;

// A fixed token, never renewed.
BearerAuth fixedToken()
{
    return {[] { return std::optional(QStringLiteral("access")); },
            []() -> QCoro::Task<bool> { co_return false; }};
}

void logIn(const FakeAnswer &answer)
{
    backend->answer("POST", QStringLiteral("/v1/auth/login"), answer);
    try {
        awaitTask(authApi->login(QStringLiteral("mei@example.com"), QStringLiteral("secret"),
                                 {QStringLiteral("d1"), QStringLiteral("Mac"),
                                  QStringLiteral("macos"), QStringLiteral("0.1.0")}));
    } catch (const AuthApiException &error) {
        error.toString();
    } catch (const DecodeError &) {
    }
}

void fetchConfig(const FakeAnswer &answer)
{
    backend->answer("POST", QStringLiteral("/v1/nodes/n1/connect"), answer);
    try {
        awaitTask(connectApi->fetchConfig(QStringLiteral("d1"), QStringLiteral("n1"), false));
    } catch (const ConnectApiException &error) {
        error.toString();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ensureApplication(argc, argv);
    backend = new FakeBackend;
    // One client each for every input, so their connections are kept alive.
    authApi = new AuthApi(backend->baseUrl());
    connectApi = new ConnectApi(backend->baseUrl(), fixedToken());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const bool connect = input.byte() % 2 == 1;
    const FakeAnswer answer = fuzzedReply(input);
    if (connect)
        fetchConfig(answer);
    else
        logIn(answer);
    backend->clearRequests();
    return 0;
}
