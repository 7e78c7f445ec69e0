#pragma once

#include "await_task.h"
#include "bridge/vpn_bridge.h"
#include "fake_backend.h"
#include "manual_clock.h"
#include "recording_log_sink.h"
#include "scriptable_engine_host.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "test_platform.h"

#include <QJsonArray>
#include <QTest>

using namespace std::chrono_literals;

// One node of the catalogue the fake backend serves; no probe target, so
// latencies come only from what a test sets.
inline QJsonObject catalogueNode(const QString &region,
                                 const QString &status = QStringLiteral("up"))
{
    return {{QStringLiteral("id"), QStringLiteral("n-") + region.toLower()},
            {QStringLiteral("region"), region},
            {QStringLiteral("name_zh"), region},
            {QStringLiteral("name_en"), region},
            {QStringLiteral("status"), status}};
}

// The configuration the backend hands out for a node.
inline QString configOf(const QString &region)
{
    return QStringLiteral(R"({"node":"%1"})").arg(region);
}

// Providers over the fake backend, an in-memory keychain signed in, and the
// scriptable engine, with the periods scaled down and a manual clock for
// every comparison of moments.
struct ConnectionFixture {
    // First in, last out: it takes every line the providers log.
    RecordingLogSink log;
    FakeBackend backend;
    TestPlatform test;
    ScriptableEngineHost host{&test.messenger};
    ManualClock clock;
    std::unique_ptr<Providers> providers;

    static QStringList regions()
    {
        return {QStringLiteral("JP"), QStringLiteral("US"), QStringLiteral("SG")};
    }

    // The periods the connection tests run with; connectAttempt is how long
    // the phase connecting may last.
    static Timing scaledTiming(std::chrono::milliseconds connectAttempt = 500ms)
    {
        Timing timing;
        timing.elapsedTick = 10ms;
        timing.watchdogPeriod = 30ms;
        timing.connectAttempt = connectAttempt;
        timing.probeAttempt = 50ms;
        timing.request = 2s;
        timing.nodesFetch = 2s;
        return timing;
    }

    explicit ConnectionFixture(const QStringList &regions = ConnectionFixture::regions(),
                               Timing timing = scaledTiming())
    {
        serveCatalogue(regions);
        for (const QString &region : regions) {
            backend.answer("POST", QStringLiteral("/v1/nodes/n-%1/connect").arg(region.toLower()),
                           FakeAnswer::text(200, configOf(region).toUtf8(), "application/json"));
            backend.answer("POST",
                           QStringLiteral("/v1/nodes/n-%1/disconnect").arg(region.toLower()),
                           FakeAnswer::json(200, {}));
        }
        test.signIn(QStringLiteral("access-1"), QStringLiteral("refresh-1"));

        Platform &platform = test.platform;
        platform.apiBaseUrl = QUrl(backend.baseUrl());
        platform.timing = timing;
        platform.clock = &clock;
        providers = std::make_unique<Providers>(test.platform);
        QTRY_VERIFY(providers->authProvider()->state().isLoggedIn());
        QTRY_COMPARE(providers->nodesProvider()->nodes().size(), regions.size());
    }

    void serveCatalogue(const QStringList &regions, const QStringList &down = {})
    {
        QJsonArray nodes;
        for (const QString &region : regions)
            nodes.append(catalogueNode(region, down.contains(region) ? QStringLiteral("down")
                                                                     : QStringLiteral("up")));
        backend.answer("GET", QStringLiteral("/v1/nodes"),
                       FakeAnswer::json(200, {{QStringLiteral("nodes"), nodes}}));
    }

    ConnectionController *controller() { return providers->connectionProvider(); }
    VpnPhase phase() { return controller()->state().phase; }

    // The configurations the engine was started with, in order.
    QStringList starts() const
    {
        QStringList configs;
        for (const auto &call : host.calls) {
            if (call.method == QLatin1String("start"))
                configs.append(call.arguments.toString());
        }
        return configs;
    }

    // Connects through the button and lets the engine report "on".
    bool connectAndGoOn()
    {
        const auto before = starts().size();
        controller()->toggle();
        if (!QTest::qWaitFor([&] { return starts().size() > before; }, 3000))
            return false;
        host.sendStatus(QStringLiteral("on"));
        return QTest::qWaitFor([&] { return phase() == VpnPhase::on; }, 3000);
    }

    void sendProbes(std::initializer_list<qint64> delays)
    {
        QVariantList results;
        for (qint64 delay : delays)
            results.append(QVariantMap{{QStringLiteral("tag"), QStringLiteral("t")},
                                       {QStringLiteral("delayMs"), delay}});
        host.sendStats(QVariantMap{{QStringLiteral("urltestResults"), results}});
    }
};
