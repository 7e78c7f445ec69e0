/*
 * Builds the connect-page and device-limit scenes over the fake backend and the scriptable engine
 * host. tapConnect registers one answer for every sample node's connect request, launches signed
 * in and toggles the connection once the catalogue has filled the region. connectAndGoOn waits
 * until the engine was asked to start and then reports "on" from the engine's side. deviceLimit
 * answers the device list, sets the limit as a refused connect would, and waits for the list to
 * load. The scene lambdas then add stats, refusals or an engine error to reach each phase.
 */
#include "fake_backend.h"
#include "scene.h"
#include "scene_world.h"
#include "services/auth_tokens.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "ui/connect/connection_view.h"
#include "ui/device_limit/device_limit_view.h"
#include "ui/view_providers.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QVariantMap>

// The connect page in each phase, and the device-limit screen.
namespace {

// The connect path is answered for each of these eight node ids, whichever node the catalogue
// picks.
const char *const regions[] = {"hk", "jp", "sg", "tw", "kr", "us", "gb", "de"};

// Every node of the sample catalogue hands out a configuration, or fails.
void answerConnects(SceneWorld &w, const FakeAnswer &answer)
{
    for (const char *region : regions)
        w.backend.answer(
            "POST", QStringLiteral("/v1/nodes/node-%1/connect").arg(QLatin1String(region)), answer);
}

ConnectionView *connection(SceneWorld &w)
{
    return w.views()->connection();
}

// Signed in on the connect page with the button tapped.
QCoro::Task<> tapConnect(SceneWorld &w, const FakeAnswer &answer)
{
    answerConnects(w, answer);
    co_await w.launch(SceneWorld::Start::signedIn);
    co_await w.untilShown(QStringLiteral("点击连接"));
    // The wait ends once the region text no longer begins with the character 0xB7, so the toggle
    // never happens before a node is known.
    co_await w.until([&] { return !connection(w)->region().startsWith(QChar(0xB7)); },
                     QStringLiteral("the catalogue"));
    connection(w)->toggle();
}

FakeAnswer config()
{
    return FakeAnswer::text(200, R"({"outbounds":[]})", "application/json");
}

// Signed in, connected, and the engine has said "on".
QCoro::Task<> connectAndGoOn(SceneWorld &w)
{
    // Toggling alone is not enough: the engine must be seen receiving "start" before its "on"
    // status means anything.
    co_await tapConnect(w, config());
    co_await w.until([&] { return w.engine.methods().contains(QStringLiteral("start")); },
                     QStringLiteral("the engine started"));
    w.engine.sendStatus(QStringLiteral("on"));
    co_await w.untilShown(QStringLiteral("已连接 · 网络已加密"));
}

FakeAnswer busyNode()
{
    QJsonObject body;
    body.insert(QStringLiteral("message_zh"), QStringLiteral("节点繁忙,请稍后再试"));
    body.insert(QStringLiteral("message_en"),
                QStringLiteral("The node is busy, please try again later"));
    return FakeAnswer::json(503, body);
}

QJsonObject device(const QString &uuid, const QString &name, const QString &platform,
                   qint64 minutesAgo)
{
    // A negative minutesAgo leaves last_seen out of the object entirely.
    QJsonObject d{{QStringLiteral("uuid"), uuid},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("platform"), platform}};
    if (minutesAgo >= 0)
        d.insert(QStringLiteral("last_seen"),
                 QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODate));
    return d;
}

// Signed in with more devices than the plan allows: this device first, then
// the others.
QCoro::Task<> deviceLimit(SceneWorld &w, qint64 maxDevices, QJsonArray others)
{
    // This device goes first, seen 0 minutes ago, ahead of the caller's list.
    others.prepend(device(QStringLiteral("5b7c2f0e-8d41-4a9e-9c3b-1f6d2e8a7c40"),
                          QStringLiteral("Lin's Linux desktop"), QStringLiteral("linux"), 0));
    w.backend.answer("GET", QStringLiteral("/v1/me/devices"),
                     FakeAnswer::json(200, {{QStringLiteral("devices"), others}}));
    co_await w.launch(SceneWorld::Start::signedIn);
    // As a connect refused for the limit leaves it.
    w.providers()->deviceLimitProvider()->set(DeviceLimit{maxDevices});
    co_await w.untilShown(QStringLiteral("设备数已达上限"));
    // The limit screen's title can show before the device list arrives, so loading is awaited too.
    co_await w.until([&] { return !w.views()->deviceLimit()->loading(); },
                     QStringLiteral("the device list"));
}

const SceneList scenes{
    {QStringLiteral("connect-connecting"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await tapConnect(w, config());
         co_await w.untilShown(QStringLiteral("连接中…"));
     }},
    {QStringLiteral("connect-on"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await connectAndGoOn(w);
         // 3.4 * 1048576 bytes per second should read back as "3.4" in downValue; that text is
         // what the wait checks.
         w.engine.sendStats(
             QVariantMap{{QStringLiteral("downloadSpeed"), 3.4 * 1048576},
                         {QStringLiteral("uploadSpeed"), 286.0 * 1024},
                         {QStringLiteral("urltestResults"),
                          QVariantList{QVariantMap{{QStringLiteral("tag"), QStringLiteral("proxy")},
                                                   {QStringLiteral("delayMs"), 38}}}}});
         co_await w.until([&] { return connection(w)->downValue() == QLatin1String("3.4"); },
                          QStringLiteral("the live figures"));
     }},
    {QStringLiteral("connect-message"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await tapConnect(w, busyNode());
         co_await w.untilShown(QStringLiteral("节点繁忙,请稍后再试"));
     }},
    {QStringLiteral("connect-held-by-kill-switch"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // On, then a drop whose reconnect the node refuses: the kill switch
         // (on by default) keeps the machine held and the message says so.
         co_await connectAndGoOn(w);
         // The connect answers are replaced before the error status, so the reconnect that follows
         // meets the busy node.
         answerConnects(w, busyNode());
         w.engine.sendStatus(QStringLiteral("error"));
         co_await w.untilShown(QStringLiteral("节点繁忙,请稍后再试。Kill Switch "
                                              "正在阻断网络:请重新连接,或在设置中关闭它"));
     }},
    {QStringLiteral("device-limit-one-other"),
     [](SceneWorld &w) {
         // Limit 1 with this device and one other: two devices, one over.
         return deviceLimit(w, 1,
                            {device(QStringLiteral("9a1e4c7b-2f35-4d08-b6e2-7c9d0a3f5e18"),
                                    QStringLiteral("iPhone 15"), QStringLiteral("ios"), 42)});
     }},
    {QStringLiteral("device-limit-five"),
     [](SceneWorld &w) {
         // Limit 3 with five devices: one other has no name and one has no last_seen, so both
         // fallbacks appear.
         return deviceLimit(
             w, 3,
             {device(QStringLiteral("9a1e4c7b-2f35-4d08-b6e2-7c9d0a3f5e18"),
                     QStringLiteral("iPhone 15"), QStringLiteral("ios"), 42),
              device(QStringLiteral("e3f0b9d2-61a7-4c5e-8f14-2b7a9c6d0e35"),
                     QStringLiteral("MacBook Air"), QStringLiteral("macos"), 60 * 27),
              device(QStringLiteral("0c4d8e21-7b6f-4a39-95d2-3e1f7a8b6c04"), QString(),
                     QStringLiteral("android"), 60 * 5),
              device(QStringLiteral("71b2a9e4-c3d5-4f60-8a17-d9e2b4c6f803"),
                     QStringLiteral("Office PC"), QStringLiteral("windows"), -1)});
     }},
};

} // namespace
