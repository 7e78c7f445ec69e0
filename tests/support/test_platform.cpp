/*
 * Points the Platform at the TestPlatform's own fakes by address and fills in a fixed version,
 * host name and web address, so the fakes must stay alive and in place. signIn seeds the secure
 * storage with tokens, waiting for each write through awaitTask.
 */
#include "test_platform.h"

#include "await_task.h"

TestPlatform::TestPlatform()
{
    platform.messenger = &messenger;
    platform.secureStorage = &storage;
    platform.preferences = &preferences;
    platform.loginItem = &loginItem;
    platform.urlOpener = &urlOpener;
    platform.sleepMonitor = &sleep;
    platform.networkReachability = &network;
    platform.packageVersion = QStringLiteral("1.2.9");
    platform.hostName = QStringLiteral("studio-imac.local");
    platform.webBaseUrl = QUrl(QStringLiteral("https://web.test"));
}

void TestPlatform::signIn(const QString &access, const QString &refresh)
{
    // Each stored token raises storage.writes.
    if (!access.isEmpty())
        awaitTask(storage.write(QStringLiteral("velquin_access_token"), access));
    if (!refresh.isEmpty())
        awaitTask(storage.write(QStringLiteral("velquin_refresh_token"), refresh));
}
