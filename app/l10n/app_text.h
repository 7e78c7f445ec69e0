#pragma once

#include <QString>

enum class AppLang { zh, en };

// The texts several views share, in one language. Texts used in one place
// only are written there as a pair and chosen by lang().
class AppText {
public:
    virtual ~AppText() = default;

    virtual AppLang lang() const = 0;

    // The table of the language: one constant instance for the whole run.
    static const AppText &of(AppLang lang);

    virtual QString brand() const = 0;
    virtual QString tabConnect() const = 0;
    virtual QString tabServers() const = 0;
    virtual QString tabStats() const = 0;
    virtual QString tabMe() const = 0;
    virtual QString settingsTitle() const = 0;
    virtual QString contactTitle() const = 0;
    virtual QString smartSelect() const = 0;
    virtual QString chooseNode() const = 0;
    virtual QString searchPh() const = 0;
    virtual QString connectNow() const = 0;
    virtual QString secure() const = 0;
    virtual QString capOff() const = 0;
    virtual QString capConnecting() const = 0;
    virtual QString capOn() const = 0;
    virtual QString online() const = 0;
    virtual QString offline() const = 0;
    virtual QString nodeUnhealthyError() const = 0;
    virtual QString nodeUnhealthySwitched() const = 0;
    virtual QString nodeReconnecting() const = 0;
    // The connection waits for the network to come back before it reconnects.
    virtual QString noNetwork() const = 0;
    virtual QString contactIntro() const = 0;
    virtual QString contactEmail() const = 0;

    // The notice shown when the application connects by itself at launch;
    // name is the node's name in this language, inserted unchanged.
    virtual QString autoConnectingTo(const QString &name) const = 0;

    // Picks the Chinese or the English text of a pair by this table's language.
    QString pick(const QString &zh, const QString &en) const
    {
        return lang() == AppLang::zh ? zh : en;
    }

protected:
    AppText() = default;
    AppText(const AppText &) = delete;
    AppText &operator=(const AppText &) = delete;
};
