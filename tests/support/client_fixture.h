#pragma once

#include "await_task.h"
#include "fake_backend.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "test_platform.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// A Providers over the fake backend and the test platform, signed in with
// the given tokens (none: signed out), with the given timing and clock (the
// clock must outlive the fixture).
struct ClientFixture {
    FakeBackend backend;
    TestPlatform test;
    InMemorySecureStorage &storage = test.storage;
    std::unique_ptr<Providers> providers;

    explicit ClientFixture(const QString &access = {}, const QString &refresh = {},
                           Timing timing = {}, const Clock *clock = &Clock::system())
    {
        test.signIn(access, refresh);
        test.platform.apiBaseUrl = QUrl(backend.baseUrl());
        test.platform.timing = timing;
        test.platform.clock = clock;
        providers = std::make_unique<Providers>(test.platform);
        QTRY_VERIFY(!providers->authProvider()->state().loading);
    }

    static QJsonObject tokens(const QString &access, const QString &refresh)
    {
        return {{QStringLiteral("access_token"), access},
                {QStringLiteral("refresh_token"), refresh}};
    }
};
