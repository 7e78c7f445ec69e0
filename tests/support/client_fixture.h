#pragma once

#include "await_task.h"
#include "fake_backend.h"
#include "platform/fake/in_memory_secure_storage.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A Providers over the fake backend and an in-memory keychain, signed in
// with the given tokens (none: signed out), with the given timing and clock
// (the clock must outlive the fixture).
struct ClientFixture {
    FakeBackend backend;
    InMemorySecureStorage storage;
    std::unique_ptr<Providers> providers;

    explicit ClientFixture(const QString &access = {}, const QString &refresh = {},
                           Timing timing = {}, const Clock *clock = &Clock::system())
    {
        if (!access.isEmpty())
            awaitTask(storage.write(QStringLiteral("velquin_access_token"), access));
        if (!refresh.isEmpty())
            awaitTask(storage.write(QStringLiteral("velquin_refresh_token"), refresh));
        Platform platform;
        platform.secureStorage = &storage;
        platform.apiBaseUrl = QUrl(backend.baseUrl());
        platform.webBaseUrl = QUrl(QStringLiteral("https://web.test"));
        platform.packageVersion = QStringLiteral("1.2.9");
        platform.hostName = QStringLiteral("studio-imac.local");
        platform.timing = timing;
        platform.clock = clock;
        providers = std::make_unique<Providers>(platform);
        QTRY_VERIFY(!providers->authProvider()->state().loading);
    }

    static QJsonObject tokens(const QString &access, const QString &refresh)
    {
        return {{QStringLiteral("access_token"), access},
                {QStringLiteral("refresh_token"), refresh}};
    }
};
