/*
 * English table of the shared texts: each method returns a fixed literal, and lang() tells
 * AppText::pick to take the English side of a pair.
 */
#pragma once

#include "l10n/app_text.h"

// The shared texts in English.
class StringsEn final : public AppText {
public:
    // AppText::pick compares this with zh, so every pick through this table returns its en
    // argument.
    AppLang lang() const override { return AppLang::en; }

    QString brand() const override { return QStringLiteral("Velquin"); }
    QString tabConnect() const override { return QStringLiteral("Connect"); }
    QString tabServers() const override { return QStringLiteral("Servers"); }
    QString tabStats() const override { return QStringLiteral("Stats"); }
    // The tab's text is "Account" whatever the method's name.
    QString tabMe() const override { return QStringLiteral("Account"); }
    QString settingsTitle() const override { return QStringLiteral("Settings"); }
    QString contactTitle() const override { return QStringLiteral("Contact us"); }
    QString smartSelect() const override { return QStringLiteral("Smart select"); }
    QString chooseNode() const override { return QStringLiteral("Choose server"); }
    QString searchPh() const override { return QStringLiteral("Search country / city"); }
    // Written in capitals, unlike the other labels.
    QString connectNow() const override { return QStringLiteral("CONNECT"); }
    QString secure() const override { return QStringLiteral("SECURE"); }
    QString capOff() const override { return QStringLiteral("Tap to connect"); }
    QString capConnecting() const override { return QStringLiteral("Connecting…"); }
    QString capOn() const override { return QStringLiteral("Connected · Encrypted"); }
    // The filled and hollow circles lead both status texts, matching the Chinese table.
    QString online() const override { return QStringLiteral("● Online"); }
    QString offline() const override { return QStringLiteral("○ Offline"); }
    QString nodeUnhealthyError() const override
    {
        return QStringLiteral("Current node is unreachable — reconnect or switch node");
    }
    QString nodeUnhealthySwitched() const override
    {
        return QStringLiteral("Current node unreachable — switched automatically");
    }
    QString nodeReconnecting() const override
    {
        return QStringLiteral("Network unstable, reconnecting…");
    }
    // Also used through TextPair::of, so the English half of that pair comes from here.
    QString noNetwork() const override
    {
        return QStringLiteral("No network — will reconnect when it returns");
    }
    QString contactIntro() const override
    {
        return QStringLiteral(
            "Need help? Reach us via any channel below — usually replies in minutes.");
    }
    QString contactEmail() const override { return QStringLiteral("Email support"); }

    // The name sits between a fixed prefix with a trailing space and a single ellipsis character;
    // for a node named Tokyo the text is "Auto-connecting to Tokyo…". No translation or quoting is
    // applied to the name.
    QString autoConnectingTo(const QString &name) const override
    {
        return QStringLiteral("Auto-connecting to ") + name + QStringLiteral("…");
    }
};
