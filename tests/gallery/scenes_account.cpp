#include "scene.h"
#include "scene_world.h"
#include "services/update_checker.h"
#include "ui/settings/update_prompt.h"
#include "ui/shell/nav_controller.h"
#include "ui/view_providers.h"

// The account page, the devices screen, settings, contact and the update dialog.
namespace {

// Opens a page of the home shell and waits for a text of it.
QCoro::Task<> openPage(SceneWorld &w, QString page, QString zh, QString en)
{
    co_await w.launch(SceneWorld::Start::signedIn);
    w.views()->nav()->open(page);
    co_await w.untilShown(w.variant().zh ? zh : en);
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
