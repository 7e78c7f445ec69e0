#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppText;
class Providers;
class ToastCenter;
class UpdatePrompt;
struct SettingFailure;

// The settings page: the four stored switches, the page's own reading of the
// dark switch (on only when dark was chosen explicitly), the version, the web
// user centre and the update check. The page opens and closes it; an update
// check that ends after the page was closed, even if it was opened again
// since, shows nothing. A setting that did not take is told in a toast from
// the moment this view exists, whichever page is shown.
class SettingsView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(bool autostart READ autostart WRITE setAutostart NOTIFY changed)
    Q_PROPERTY(bool autoConnect READ autoConnect WRITE setAutoConnect NOTIFY changed)
    Q_PROPERTY(bool smartRoute READ smartRoute WRITE setSmartRoute NOTIFY changed)
    Q_PROPERTY(bool killSwitch READ killSwitch WRITE setKillSwitch NOTIFY changed)
    Q_PROPERTY(bool darkChosen READ darkChosen NOTIFY changed)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString killSwitchScope READ killSwitchScope NOTIFY changed)
    // An update check runs: its row shows that it works and takes no taps.
    Q_PROPERTY(bool checkingUpdate READ checkingUpdate NOTIFY checkingUpdateChanged)

public:
    SettingsView(Providers *providers, UpdatePrompt *prompt, ToastCenter *toast,
                 QObject *parent = nullptr);

    // What a toast says of a setting that did not take.
    static QString failureText(const SettingFailure &failure, const AppText &text);

    bool autostart() const;
    bool autoConnect() const;
    bool smartRoute() const;
    bool killSwitch() const;
    void setAutostart(bool on);
    void setAutoConnect(bool on);
    void setSmartRoute(bool on);
    void setKillSwitch(bool on);
    bool darkChosen() const;
    QString version() const;
    // What the kill switch covers with the engine of this run, in the
    // language of the moment.
    QString killSwitchScope() const;

    // A settings page is shown (several may be, one per layout) or goes away.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // Opens the web user centre; a page that cannot be opened is told in a
    // toast.
    Q_INVOKABLE void openWebUserCenter();
    // Shows the update dialog for a newer version, else a notice; ignored
    // while a check runs.
    Q_INVOKABLE void checkForUpdate();
    bool checkingUpdate() const { return _checkingUpdate; }
    // One check; the row runs it, tests await it.
    QCoro::Task<> _checkForUpdate();

signals:
    void changed();
    void checkingUpdateChanged();
    // A short notice for a toast, in the language of the moment.
    void notice(const QString &text);

private:
    QCoro::Task<> _openWebUserCenter();

    Providers *_providers;
    UpdatePrompt *_prompt;
    ToastCenter *_toast;
    int _shown = 0;
    // Moves on with every close: a check begun before it ends silently.
    quint64 _closes = 0;
    bool _checkingUpdate = false;
};
