// The version reply (GET /version) as the update check reads it, over real
// HTTP from an in-process backend: any status, content type and body. The
// check folds every failure into nothing, so nothing may come out of it.

#include "await_task.h"
#include "fuzz_app.h"
#include "fuzzed_reply.h"
#include "services/update_checker.h"

#include <memory>

namespace {

FakeBackend *backend = nullptr;
UpdateChecker *checker = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ensureApplication(argc, argv);
    backend = new FakeBackend;
    // One checker for every input, so its connection is kept alive between them.
    checker = new UpdateChecker(backend->baseUrl(), QStringLiteral("1.2.9"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    backend->answer("GET", QStringLiteral("/version"), fuzzedReply(input));
    const std::optional<AppUpdateInfo> info = awaitTask(checker->check());
    if (info)
        platformDownloadUrl(info->downloadUrls);
    backend->clearRequests();
    return 0;
}
