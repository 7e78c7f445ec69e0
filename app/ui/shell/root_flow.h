#pragma once

#include "state/auth_provider.h"
#include "util/timing.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Providers;
class ToastCenter;

namespace RootScreenNs {
Q_NAMESPACE

// The five screens that fill the window.
enum class RootScreen { splash, signIn, deviceLimit, onboarding, home };
Q_ENUM_NS(RootScreen)

} // namespace RootScreenNs

using RootScreen = RootScreenNs::RootScreen;

// "splash", "signIn", "deviceLimit", "onboarding" or "home".
QString nameOf(RootScreen screen);
// Splash while the stored sign-in is read; signed out, the sign-in screen;
// signed in, a pending device limit, then onboarding, then the home shell.
RootScreen rootScreenFor(const AuthState &auth, bool deviceLimitPending, bool showOnboarding);

// Decides which screen fills the window on every change of the sign-in state
// and the device limit, and runs the two duties of a signed-in run once the
// home shell has been drawn. A sign-in (signed out before, signed in now)
// reads the onboarding flag before anything past the sign-in shows, so the
// home shell never flashes, nor arms anything, behind onboarding. The two
// duties: the login-validity check every
// Timing::validityCheck, and the one-time auto-connect, which polls every
// Timing::autoConnectPoll (at most Timing::autoConnectPolls times) and also
// tries again on every change of the catalogue, the settings and the selected
// node, until it has decided.
//
// A check that finds the device revoked asks the window for the forced-logout
// dialog and signs out once the dialog has been closed; while that runs, and
// for the rest of the run when the sign-out fails, no further check runs.
// Failures of a check are swallowed; nothing here throws.
class RootFlow : public QObject {
    Q_OBJECT
    // The window's root view is the QML RootFlow.
    QML_NAMED_ELEMENT(RootFlowState)
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(QString screen READ screenName NOTIFY screenChanged)
    // The home shell's duties have started; the window stops reporting frames.
    Q_PROPERTY(bool homeStarted READ homeStarted NOTIFY homeStartedChanged)
    Q_PROPERTY(bool forcedLogoutDialog READ forcedLogoutDialog NOTIFY forcedLogoutDialogChanged)
    Q_PROPERTY(bool forcedLogoutInProgress READ forcedLogoutInProgress NOTIFY
                   forcedLogoutInProgressChanged)

public:
    RootFlow(Providers *providers, ToastCenter *toast, QObject *parent = nullptr);
    ~RootFlow() override;

    RootScreen screen() const { return _screen; }
    QString screenName() const { return nameOf(_screen); }
    bool homeStarted() const { return _homeStarted; }
    bool forcedLogoutDialog() const { return _forcedLogoutDialog; }
    bool forcedLogoutInProgress() const { return _forcedLogoutInProgress; }

    // The sign-in screen has signed the user in: onboarding follows when this
    // device never finished it. An unreadable flag skips it. The flag is read
    // once per sign-in, whether this or the sign-in itself asks first.
    Q_INVOKABLE void afterAuth();
    // The onboarding screen is done: the flag is stored (a failure to store
    // it is ignored) and the home shell follows.
    Q_INVOKABLE void afterOnboarding();
    // A frame with the home shell is out (or the window is hidden): arms
    // auto-connect and starts the validity check, each once per run.
    Q_INVOKABLE void homeDrawn();
    // The forced-logout dialog's only button.
    Q_INVOKABLE void closeForcedLogoutDialog();

    // One validity check; the timer runs it, tests call it directly.
    QCoro::Task<> _checkSession();

signals:
    void screenChanged();
    void homeStartedChanged();
    void forcedLogoutDialogChanged();
    void forcedLogoutInProgressChanged();

private:
    void _onAuthChanged();
    QCoro::Task<> _readOnboarded();
    QCoro::Task<> _afterOnboarding();
    void _recompute();
    void _startSessionWatchdog();
    void _setForcedLogoutInProgress(bool inProgress);
    void _setForcedLogoutDialog(bool shown);
    void _maybeAutoConnect();
    void _onPoll();
    void _tryGo();
    void _finish();

    Providers *_providers;
    ToastCenter *_toast;
    Timing _timing;
    RootScreen _screen = RootScreen::splash;
    bool _showOnboarding = false;
    // Signed out and known to be (not restoring): the next sign-in is a new one.
    bool _signedOut = false;
    // This sign-in's onboarding flag is read, or being read.
    bool _onboardingAsked = false;
    // It is being read: the screen stays until it is known.
    bool _onboardingPending = false;
    // Moves on with each read: a read overtaken by a sign-out and a new
    // sign-in is dropped.
    quint64 _onboardingReads = 0;
    bool _homeLogged = false;
    bool _homeStarted = false;
    bool _autoConnectArmed = false;
    bool _autoConnectDone = false;
    bool _validityWatchStarted = false;
    bool _forcedLogoutInProgress = false;
    bool _forcedLogoutDialog = false;
    QTimer _validityTimer;
    QTimer _pollTimer;
    int _pollFirings = 0;
    QList<QMetaObject::Connection> _autoConnectListeners;
};
