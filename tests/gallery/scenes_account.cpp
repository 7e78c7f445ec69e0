#include "fake_backend.h"
#include "scene.h"
#include "scene_world.h"
#include "services/update_checker.h"
#include "state/app_providers.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "ui/account/account_view.h"
#include "ui/settings/settings_view.h"
#include "ui/settings/update_prompt.h"
#include "ui/shell/nav_controller.h"
#include "ui/view_providers.h"

#include <QQuickItem>
#include <QTest>
#include <algorithm>

// The account page and its sign-out question, the devices screen, settings
// with an update check under way, contact and the update dialog.
namespace {

// Opens a page of the home shell and waits for a text of it.
QCoro::Task<> openPage(SceneWorld &w, QString page, QString zh, QString en)
{
    co_await w.launch(SceneWorld::Start::signedIn);
    w.views()->nav()->open(page);
    co_await w.untilShown(w.variant().zh ? zh : en);
}

// The first shown item of that object name below root, in the items' tree
// (a delegate's QObject parent is not the item it stands in).
QQuickItem *firstShown(QQuickItem *root, const QString &objectName)
{
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->objectName() == objectName)
            return child;
        if (QQuickItem *found = firstShown(child, objectName))
            return found;
    }
    return nullptr;
}

const SceneList scenes{
    {QStringLiteral("account"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("account"), QStringLiteral("账户信息"),
                           QStringLiteral("Account info"));
     }},
    {QStringLiteral("devices"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("devices"), QStringLiteral("本机"),
                           QStringLiteral("This device"));
     }},
    {QStringLiteral("settings"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("settings"), QStringLiteral("开机自启"),
                           QStringLiteral("Launch at startup"));
     }},
    {QStringLiteral("contact"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("contact"), QStringLiteral("Telegram"),
                           QStringLiteral("Telegram"));
     }},
    // A finger held on the first channel: on the phone its ripple fills the card.
    {QStringLiteral("contact-channel-pressed"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("contact"), QStringLiteral("Telegram"),
                           QStringLiteral("Telegram"));
     },
     [](SceneWorld &w) -> QCoro::Task<> {
         // The finger of the previous picture lifts first, off the cards so
         // that none is clicked, and the page settles in the new variant.
         QTest::mouseRelease(w.window(), Qt::LeftButton, {}, QPoint(1, 1));
         co_await w.settledPicture();
         QQuickItem *card = firstShown(w.window()->contentItem(), QStringLiteral("contactChannel"));
         if (!card)
             throw SceneError(QStringLiteral("no channel card shown"));
         const QPointF point = card->mapToScene(QPointF(card->width() / 4, card->height() / 2));
         QTest::mousePress(w.window(), Qt::LeftButton, {}, point.toPoint());
     }},
    {QStringLiteral("settings-update-checking"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // The answer is held: the check stays under way for the picture.
         FakeAnswer held =
             FakeAnswer::json(200, {{QStringLiteral("version"), QStringLiteral("1.0.0")}});
         held.held = true;
         w.backend.answer("GET", QStringLiteral("/version"), held);
         w.timing.versionCheck = std::chrono::hours(1);
         co_await openPage(w, QStringLiteral("settings"), QStringLiteral("开机自启"),
                           QStringLiteral("Launch at startup"));
         w.views()->settings()->checkForUpdate();
         co_await w.untilShown(w.variant().zh ? QStringLiteral("正在检查更新")
                                              : QStringLiteral("Checking for updates"));
     },
     // The row is below the fold: the page scrolls to its end.
     [](SceneWorld &w) -> QCoro::Task<> {
         QQuickItem *row =
             co_await w.untilShown(w.variant().zh ? QStringLiteral("正在检查更新")
                                                  : QStringLiteral("Checking for updates"));
         for (QQuickItem *item = row; item; item = item->parentItem()) {
             const QVariant contentHeight = item->property("contentHeight");
             if (contentHeight.isValid() && item->property("contentY").isValid()) {
                 item->setProperty("contentY",
                                   std::max(0.0, contentHeight.toReal() - item->height()));
                 break;
             }
         }
     }},
    {QStringLiteral("account-sign-out-connected"),
     [](SceneWorld &w) -> QCoro::Task<> {
         for (const char *region : {"hk", "jp", "sg", "tw", "kr", "us", "gb", "de"})
             w.backend.answer(
                 "POST", QStringLiteral("/v1/nodes/node-%1/connect").arg(QLatin1String(region)),
                 FakeAnswer::text(200, R"({"outbounds":[]})", "application/json"));
         co_await openPage(w, QStringLiteral("account"), QStringLiteral("账户信息"),
                           QStringLiteral("Account info"));
         co_await w.until(
             [&] { return !w.providers()->effectiveNodeProvider()->state().id.isEmpty(); },
             QStringLiteral("the catalogue"));
         w.providers()->connectionProvider()->toggle();
         co_await w.until([&] { return w.engine.methods().contains(QStringLiteral("start")); },
                          QStringLiteral("the engine started"));
         w.engine.sendStatus(QStringLiteral("on"));
         co_await w.until(
             [&] { return w.providers()->connectionProvider()->state().phase == VpnPhase::on; },
             QStringLiteral("connected"));
         w.views()->account()->signOut();
         co_await w.untilShown(w.variant().zh ? QStringLiteral("退出登录？")
                                              : QStringLiteral("Sign out?"));
     }},
    {QStringLiteral("update-mandatory"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openPage(w, QStringLiteral("settings"), QStringLiteral("开机自启"),
                           QStringLiteral("Launch at startup"));
         AppUpdateInfo info;
         info.version = QStringLiteral("1.4.0");
         info.forceUpdate = true;
         info.hasUpdate = true;
         info.releaseNotes = QStringLiteral("Faster reconnects after sleep.\n休眠唤醒后重连更快。");
         w.views()->update()->show(info);
         co_await w.untilShown(w.variant().zh ? QStringLiteral("下载更新")
                                              : QStringLiteral("Download update"));
     }},
};

} // namespace
