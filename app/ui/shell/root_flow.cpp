/*
 * Chooses the window's screen and runs the duties of a signed-in run. Only _recompute sets
 * _screen: auth and device-limit signals call it directly, and the token-store coroutines call it
 * when their calls finish. _onboardingReads is a generation counter shared by sign-out and the
 * flag read, so a stale read is dropped. Each coroutine keeps a QPointer to the object and, after
 * a co_await, reaches members only through it, because the object may be gone by then.
 */
#include "ui/shell/root_flow.h"

#include "bridge/log.h"
#include "services/account_api.h"
#include "services/device_identity.h"
#include "services/token_store.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "ui/controls/toast_center.h"
#include "util/printable.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

const QString autoConnectTag = QStringLiteral("AutoConnect");

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Reports only whether the node has an id, so log lines never carry the id itself.
QString uuidMark(const Node &node)
{
    return node.id.isEmpty() ? QStringLiteral("EMPTY") : QStringLiteral("ok");
}

} // namespace

QString nameOf(RootScreen screen)
{
    switch (screen) {
    case RootScreen::splash:
        return QStringLiteral("splash");
    case RootScreen::signIn:
        return QStringLiteral("signIn");
    case RootScreen::deviceLimit:
        return QStringLiteral("deviceLimit");
    case RootScreen::onboarding:
        return QStringLiteral("onboarding");
    case RootScreen::home:
        return QStringLiteral("home");
    }
    return {};
}

// The checks run in order of precedence: while auth is still loading the result is splash, even
// when a device limit or onboarding is pending.
RootScreen rootScreenFor(const AuthState &auth, bool deviceLimitPending, bool showOnboarding)
{
    if (auth.loading)
        return RootScreen::splash;
    if (!auth.isLoggedIn())
        return RootScreen::signIn;
    if (deviceLimitPending)
        return RootScreen::deviceLimit;
    if (showOnboarding)
        return RootScreen::onboarding;
    return RootScreen::home;
}

RootFlow::RootFlow(Providers *providers, ToastCenter *toast, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _toast(toast)
    , _timing(providers->platform().timing)
{
    // Both timers are only configured here: homeDrawn starts the validity timer and
    // _maybeAutoConnect starts the poll timer.
    _validityTimer.setInterval(_timing.validityCheck);
    connect(&_validityTimer, &QTimer::timeout, this, [this] { _checkSession(); });
    _pollTimer.setInterval(_timing.autoConnectPoll);
    connect(&_pollTimer, &QTimer::timeout, this, &RootFlow::_onPoll);

    connect(providers->authProvider(), &AuthNotifier::changed, this, &RootFlow::_onAuthChanged);
    connect(providers->deviceLimitProvider(), &DeviceLimitHolder::changed, this,
            &RootFlow::_recompute);
    const AuthState &auth = providers->authProvider()->state();
    // A session that is still being restored leaves _signedOut false, so when the restore finishes
    // it is not counted as a new sign-in and does not read the onboarding flag.
    _signedOut = !auth.loading && !auth.isLoggedIn();
    _recompute();
}

RootFlow::~RootFlow() = default;

void RootFlow::_onAuthChanged()
{
    const AuthState &auth = _providers->authProvider()->state();
    // This must use the previous _signedOut before the next line overwrites it: signed out before
    // and signed in now is a fresh sign-in.
    const bool signingIn = _signedOut && auth.isLoggedIn();
    _signedOut = !auth.loading && !auth.isLoggedIn();
    if (_signedOut) {
        // Resetting these lets the next sign-in read the flag again. Bumping the counter makes any
        // read still in flight return without touching the screen.
        _onboardingAsked = false;
        _onboardingPending = false;
        ++_onboardingReads;
    }
    if (signingIn)
        _readOnboarded();
    _recompute();
}

void RootFlow::_recompute()
{
    const RootScreen next =
        rootScreenFor(_providers->authProvider()->state(),
                      _providers->deviceLimitProvider()->state().has_value(), _showOnboarding);
    // Neither onboarding nor the home shell before the flag says which.
    if (_onboardingPending && (next == RootScreen::home || next == RootScreen::onboarding))
        return;
    if (next == RootScreen::home && !_homeLogged) {
        _homeLogged = true;
        logLine(autoConnectTag, QStringLiteral("HomeShell shown; scheduling auto-connect check"));
    }
    if (next == _screen)
        return;
    _screen = next;
    emit screenChanged();
}

void RootFlow::afterAuth()
{
    if (!_onboardingAsked)
        _readOnboarded();
}

QCoro::Task<> RootFlow::_readOnboarded()
{
    QPointer<RootFlow> self(this);
    // Both flags are set before the first await, so a _recompute that runs while the read is
    // outstanding keeps the current screen instead of showing home or onboarding.
    _onboardingAsked = true;
    _onboardingPending = true;
    const quint64 read = ++_onboardingReads;
    bool onboarded = true;
    try {
        onboarded = co_await _providers->tokenStoreProvider()->isOnboarded();
    } catch (...) {
        // Nobody is kept from the home shell by a keychain that cannot be read.
    }
    // The read is dropped when the object is gone or the counter has moved on. For example, a
    // sign-out bumped it from 3 to 4 while read 3 was being awaited.
    if (!self || self->_onboardingReads != read)
        co_return;
    self->_onboardingPending = false;
    self->_showOnboarding = !onboarded;
    self->_recompute();
}

void RootFlow::afterOnboarding()
{
    _afterOnboarding();
}

QCoro::Task<> RootFlow::_afterOnboarding()
{
    QPointer<RootFlow> self(this);
    try {
        co_await _providers->tokenStoreProvider()->markOnboarded();
    } catch (...) {
        // Then onboarding shows again after the next sign-in; it must not
        // keep the user from the home shell now.
    }
    if (!self)
        co_return;
    self->_showOnboarding = false;
    self->_recompute();
}

void RootFlow::homeDrawn()
{
    // Only a drawn home screen starts the duties. _homeStarted is never cleared in this code, so
    // later sign-ins in the same run do not restart them.
    if (_screen != RootScreen::home || _homeStarted)
        return;
    _maybeAutoConnect();
    _startSessionWatchdog();
    _homeStarted = true;
    emit homeStartedChanged();
}

void RootFlow::_startSessionWatchdog()
{
    if (_validityWatchStarted)
        return;
    _validityWatchStarted = true;
    _validityTimer.start();
}

QCoro::Task<> RootFlow::_checkSession()
{
    QPointer<RootFlow> self(this);
    Providers *providers = _providers;
    const auto signedIn = [providers] { return providers->authProvider()->state().isLoggedIn(); };
    // A forced logout that is already running, or a signed-out state, ends the check before any
    // network call.
    if (_forcedLogoutInProgress || !signedIn())
        co_return;
    // active starts true and any failure in either call returns early, so only an explicit
    // inactive answer from the server leads to a sign-out.
    bool active = true;
    try {
        const QString deviceId = co_await providers->deviceIdentityProvider()->deviceId();
        if (!self)
            co_return;
        active = co_await providers->accountApiProvider()->sessionActive(deviceId);
    } catch (...) {
        co_return;
    }
    // Checks that overlapped this one may have found the same answer first.
    if (active || !self || !signedIn() || self->_forcedLogoutInProgress)
        co_return;

    // Setting the flag first makes every overlapping or later check return at its first test until
    // this one finishes.
    self->_setForcedLogoutInProgress(true);
    logLine(QStringLiteral("Session"),
            QStringLiteral("server revoked this device → notify + logout"));
    self->_setForcedLogoutDialog(true);
    // Suspends until closeForcedLogoutDialog clears the flag, testing it again after each change
    // signal.
    while (self && self->_forcedLogoutDialog)
        co_await qCoro(self.get(), &RootFlow::forcedLogoutDialogChanged);
    if (!self)
        co_return;
    try {
        co_await providers->authProvider()->logout();
    } catch (...) {
        // The flag stays set: no further checks in this run.
        co_return;
    }
    if (self)
        self->_setForcedLogoutInProgress(false);
}

void RootFlow::closeForcedLogoutDialog()
{
    _setForcedLogoutDialog(false);
}

void RootFlow::_setForcedLogoutInProgress(bool inProgress)
{
    if (inProgress == _forcedLogoutInProgress)
        return;
    _forcedLogoutInProgress = inProgress;
    emit forcedLogoutInProgressChanged();
}

void RootFlow::_setForcedLogoutDialog(bool shown)
{
    if (shown == _forcedLogoutDialog)
        return;
    _forcedLogoutDialog = shown;
    emit forcedLogoutDialogChanged();
}

void RootFlow::_maybeAutoConnect()
{
    // Armed once per object; later home draws leave the existing listeners and the timer alone.
    if (_autoConnectArmed)
        return;
    _autoConnectArmed = true;
    logLine(autoConnectTag, QStringLiteral("armed; waiting for settings loaded + nodes ready"));
    // Queued: the effective node follows the same changes and must have
    // followed them before a check reads it.
    const auto queued = Qt::QueuedConnection;
    // The handles are kept so that _finish can disconnect exactly these three connections once the
    // decision is made.
    _autoConnectListeners = {
        connect(_providers->nodesProvider(), &NodesNotifier::changed, this, &RootFlow::_tryGo,
                queued),
        connect(_providers->settingsProvider(), &SettingsController::changed, this,
                &RootFlow::_tryGo, queued),
        connect(_providers->selectedNodeCodeProvider(), &SelectedNodeController::changed, this,
                &RootFlow::_tryGo, queued),
    };
    _pollFirings = 0;
    _pollTimer.start();
    // An immediate try covers the case where everything is already loaded and no change signal
    // will arrive.
    _tryGo();
}

void RootFlow::_onPoll()
{
    // Counted before the limit test: with autoConnectPolls at 3, firings 1 to 3 try and the 4th
    // stops the timer. Change signals can still trigger tries after that.
    ++_pollFirings;
    if (_autoConnectDone || _pollFirings > _timing.autoConnectPolls) {
        _pollTimer.stop();
        return;
    }
    _tryGo();
}

void RootFlow::_tryGo()
{
    if (_autoConnectDone)
        return;
    const AppSettings settings = _providers->settingsProvider()->state();
    const bool selectionLoaded = _providers->selectedNodeCodeProvider()->loaded();
    const Node node = _providers->effectiveNodeProvider()->state();
    const QString region = printable(node.region);
    logLine(autoConnectTag,
            QStringLiteral("check: settingsLoaded=%1 selLoaded=%2 node=%3 uuid=%4")
                .arg(flag(settings.loaded), flag(selectionLoaded), region, uuidMark(node)));
    // All three must be ready: the settings loaded, the stored selection loaded, and an effective
    // node with a non-empty id.
    if (!settings.loaded || !selectionLoaded || node.id.isEmpty())
        return;
    // Marked done and unhooked before the setting and the phase are judged, so the decision is
    // made once even when it is not to connect.
    _autoConnectDone = true;
    _finish();

    ConnectionController *connection = _providers->connectionProvider();
    const VpnPhase phase = connection->state().phase;
    logLine(autoConnectTag, QStringLiteral("ready: autoConnect=%1 phase=%2 node=%3 uuid=ok")
                                .arg(flag(settings.autoConnect), toString(phase), region));
    // Both the autoConnect setting and a VPN phase of off are required. If either fails, the
    // reason is logged and the decision stays final.
    if (!settings.autoConnect || phase != VpnPhase::off) {
        logLine(autoConnectTag, QStringLiteral("NOT connecting (autoConnect=%1 phase=%2)")
                                    .arg(flag(settings.autoConnect), toString(phase)));
        return;
    }
    logLine(autoConnectTag, QStringLiteral("triggering connect → ") + region);
    connection->toggle();
    const AppText &text = _providers->appTextProvider()->state();
    _toast->show(text.autoConnectingTo(text.pick(node.nameZh, node.nameEn)));
}

void RootFlow::_finish()
{
    for (const QMetaObject::Connection &listener : std::as_const(_autoConnectListeners))
        disconnect(listener);
    _autoConnectListeners.clear();
    _pollTimer.stop();
}
