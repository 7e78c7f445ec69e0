/*
 * Chinese table of the shared texts: each method returns a fixed literal, and lang() tells
 * AppText::pick to take the Chinese side of a pair.
 */
#pragma once

#include "l10n/app_text.h"

// The shared texts in Chinese.
class StringsZh final : public AppText {
public:
    // AppText::pick compares this with zh, so every pick through this table returns its zh
    // argument, and portTakenMessage relies on that.
    AppLang lang() const override { return AppLang::zh; }

    // The brand here differs from the English one and is also used in the window title and the
    // tray tooltip.
    QString brand() const override { return QStringLiteral("岚蜥"); }
    QString tabConnect() const override { return QStringLiteral("连接"); }
    QString tabServers() const override { return QStringLiteral("节点"); }
    QString tabStats() const override { return QStringLiteral("统计"); }
    QString tabMe() const override { return QStringLiteral("我的"); }
    QString settingsTitle() const override { return QStringLiteral("设置"); }
    QString contactTitle() const override { return QStringLiteral("联系我们"); }
    QString smartSelect() const override { return QStringLiteral("智能选择"); }
    QString chooseNode() const override { return QStringLiteral("选择节点"); }
    QString searchPh() const override { return QStringLiteral("搜索国家 / 城市"); }
    QString connectNow() const override { return QStringLiteral("点击连接"); }
    QString secure() const override { return QStringLiteral("已加密"); }
    QString capOff() const override { return QStringLiteral("未连接 · 轻点连接"); }
    QString capConnecting() const override { return QStringLiteral("连接中…"); }
    QString capOn() const override { return QStringLiteral("已连接 · 网络已加密"); }
    // Same circle markers as the English table, so both languages mark online and offline alike.
    QString online() const override { return QStringLiteral("● 在线"); }
    QString offline() const override { return QStringLiteral("○ 离线"); }
    QString nodeUnhealthyError() const override
    {
        return QStringLiteral("当前节点异常，请重连或更换节点");
    }
    QString nodeUnhealthySwitched() const override
    {
        return QStringLiteral("当前节点异常，已自动切换");
    }
    QString nodeReconnecting() const override { return QStringLiteral("网络波动，正在重连…"); }
    // The Chinese half of TextPair::of(&AppText::noNetwork) comes from here.
    QString noNetwork() const override { return QStringLiteral("网络不可用，恢复后自动重连"); }
    QString contactIntro() const override
    {
        return QStringLiteral("遇到问题?通过以下任一渠道联系我们,通常数分钟内回复。");
    }
    QString contactEmail() const override { return QStringLiteral("邮箱客服"); }

    // Built like the English text: a fixed prefix ending in a space, the name unchanged, then a
    // single ellipsis character. For a name N the result is the prefix, then N, then the ellipsis.
    QString autoConnectingTo(const QString &name) const override
    {
        return QStringLiteral("正在自动连接到 ") + name + QStringLiteral("…");
    }
};
