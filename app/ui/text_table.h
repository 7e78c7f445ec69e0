/*
 * Exposes one AppText to QML as read-only properties and two invokable methods, each forwarding
 * straight to the table. Every property is CONSTANT and never notifies, so the texts a view shows
 * change only when it is handed a different TextTable.
 */
#pragma once

#include "l10n/app_text.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// One language's text table as views read it. There is one constant table
// per language; the app hands views the one in force, so a language switch
// re-evaluates every binding that reads a text, pick() included.
class TextTable : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool zh READ zh CONSTANT)
    Q_PROPERTY(QString brand READ brand CONSTANT)
    Q_PROPERTY(QString tabConnect READ tabConnect CONSTANT)
    Q_PROPERTY(QString tabServers READ tabServers CONSTANT)
    Q_PROPERTY(QString tabStats READ tabStats CONSTANT)
    Q_PROPERTY(QString tabMe READ tabMe CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(QString contactTitle READ contactTitle CONSTANT)
    Q_PROPERTY(QString smartSelect READ smartSelect CONSTANT)
    Q_PROPERTY(QString chooseNode READ chooseNode CONSTANT)
    Q_PROPERTY(QString searchPh READ searchPh CONSTANT)
    Q_PROPERTY(QString connectNow READ connectNow CONSTANT)
    Q_PROPERTY(QString secure READ secure CONSTANT)
    Q_PROPERTY(QString capOff READ capOff CONSTANT)
    Q_PROPERTY(QString capConnecting READ capConnecting CONSTANT)
    Q_PROPERTY(QString capOn READ capOn CONSTANT)
    Q_PROPERTY(QString online READ online CONSTANT)
    Q_PROPERTY(QString offline READ offline CONSTANT)
    Q_PROPERTY(QString nodeUnhealthyError READ nodeUnhealthyError CONSTANT)
    Q_PROPERTY(QString nodeUnhealthySwitched READ nodeUnhealthySwitched CONSTANT)
    Q_PROPERTY(QString nodeReconnecting READ nodeReconnecting CONSTANT)
    Q_PROPERTY(QString contactIntro READ contactIntro CONSTANT)
    Q_PROPERTY(QString contactEmail READ contactEmail CONSTANT)

public:
    // Keeps a reference to text, not a copy, so that AppText must live at least as long as this
    // object.
    explicit TextTable(const AppText &text, QObject *parent = nullptr);

    // Gives C++ code that takes an AppText the wrapped table itself.
    const AppText &table() const { return _text; }
    // True only for AppLang::zh; every other language reads false.
    bool zh() const { return _text.lang() == AppLang::zh; }

    // Each getter forwards unchanged to the AppText member of the same name. A new text needs both
    // a getter here and a matching Q_PROPERTY line above, or QML cannot read it.
    QString brand() const { return _text.brand(); }
    QString tabConnect() const { return _text.tabConnect(); }
    QString tabServers() const { return _text.tabServers(); }
    QString tabStats() const { return _text.tabStats(); }
    QString tabMe() const { return _text.tabMe(); }
    QString settingsTitle() const { return _text.settingsTitle(); }
    QString contactTitle() const { return _text.contactTitle(); }
    QString smartSelect() const { return _text.smartSelect(); }
    QString chooseNode() const { return _text.chooseNode(); }
    QString searchPh() const { return _text.searchPh(); }
    QString connectNow() const { return _text.connectNow(); }
    QString secure() const { return _text.secure(); }
    QString capOff() const { return _text.capOff(); }
    QString capConnecting() const { return _text.capConnecting(); }
    QString capOn() const { return _text.capOn(); }
    QString online() const { return _text.online(); }
    QString offline() const { return _text.offline(); }
    QString nodeUnhealthyError() const { return _text.nodeUnhealthyError(); }
    QString nodeUnhealthySwitched() const { return _text.nodeUnhealthySwitched(); }
    QString nodeReconnecting() const { return _text.nodeReconnecting(); }
    QString contactIntro() const { return _text.contactIntro(); }
    QString contactEmail() const { return _text.contactEmail(); }

    // This is an invokable method rather than a property because it takes an argument. The name is
    // passed through to AppText, which builds the sentence.
    Q_INVOKABLE QString autoConnectingTo(const QString &name) const
    {
        return _text.autoConnectingTo(name);
    }
    // A text written at its point of use as a pair.
    Q_INVOKABLE QString pick(const QString &zh, const QString &en) const
    {
        // Both wordings come from the call site and AppText chooses between them, so a text that
        // is not in the table still follows the language in force.
        return _text.pick(zh, en);
    }

private:
    const AppText &_text;
};
