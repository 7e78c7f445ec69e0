/*
 * Builds every app-wide holder lazily: each accessor creates its object on the first call and
 * returns the same pointer afterwards, with QObjects parented to the Providers and the token store
 * and account API held in unique_ptrs. Dependencies are resolved by calling the other accessors
 * inside the constructor arguments, so one read pulls in its whole chain; meProvider, for example,
 * first builds the token store, the auth notifier, the API client and the account API. Platform
 * values such as the base URL, timing, clock, preferences and storage come from the copy in
 * _platform. Usage holders are the exception: they are cached weakly per key and owned by whoever
 * reads them.
 */
#include "state/app_providers.h"

#include "bridge/vpn_bridge.h"
#include "platform/system_appearance.h"
#include "services/account_api.h"
#include "services/api_client.h"
#include "services/backend_addresses.h"
#include "services/connect_api.h"
#include "services/device_identity.h"
#include "services/token_store.h"
#include "services/update_checker.h"
#include "state/account_providers.h"
#include "state/app_text_holder.h"
#include "state/auth_provider.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/form_factor.h"
#include "state/local_device_id.h"
#include "state/locale_controller.h"
#include "state/nav_view.h"
#include "state/node_order_controller.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "state/smart_select_holder.h"
#include "state/stats_device_holder.h"
#include "state/theme_mode_holder.h"

// Nothing is built here; every holder waits for its first read.
Providers::Providers(Platform platform, QObject *parent)
    : QObject(parent)
    , _platform(platform)
{
}

Providers::~Providers() = default;

QString Providers::_apiBaseUrl() const
{
    return _platform.apiBaseUrl.toString();
}

bool Providers::_isConnected() const
{
    // False until connectionProvider has run. Because it is read through the lambda in
    // nodesProvider at each call, a controller created after the catalogue is still seen.
    return _connection && _connection->state().phase == VpnPhase::on;
}

VpnBridge *Providers::vpnBridgeProvider()
{
    if (!_vpnBridge)
        _vpnBridge = new VpnNativeBridge(_platform.messenger, this);
    return _vpnBridge;
}

LocaleController *Providers::localeProvider()
{
    if (!_locale)
        _locale = new LocaleController(this);
    return _locale;
}

AppTextHolder *Providers::appTextProvider()
{
    if (!_appText)
        _appText = new AppTextHolder(localeProvider(), this);
    return _appText;
}

ThemeModeHolder *Providers::themeModeProvider()
{
    if (!_themeMode) {
        _themeMode = new ThemeModeHolder(this);
        // A null systemAppearance leaves the holder's system flags at its own defaults and nothing
        // connected.
        if (SystemAppearance *system = _platform.systemAppearance) {
            // Seeded before the connect, so the holder is right before the first change signal
            // arrives.
            _themeMode->setSystemDark(system->dark());
            connect(system, &SystemAppearance::darkChanged, _themeMode,
                    &ThemeModeHolder::setSystemDark);
            _themeMode->setSystemHighContrast(system->highContrast());
            connect(system, &SystemAppearance::highContrastChanged, _themeMode,
                    &ThemeModeHolder::setSystemHighContrast);
        }
    }
    return _themeMode;
}

NavViewHolder *Providers::navViewProvider()
{
    if (!_navView)
        _navView = new NavViewHolder(this);
    return _navView;
}

FormFactorHolder *Providers::formFactorProvider()
{
    if (!_formFactor)
        _formFactor = new FormFactorHolder(this);
    return _formFactor;
}

NodesNotifier *Providers::nodesProvider()
{
    if (!_nodes) {
        // Building the catalogue builds the auth notifier first; the connectivity lambda captures
        // this and not a snapshot of the connection.
        _nodes = new NodesNotifier(
            authProvider(), _apiBaseUrl(), [this] { return _isConnected(); }, _platform.timing,
            _platform.clock, this);
    }
    return _nodes;
}

SelectedNodeController *Providers::selectedNodeCodeProvider()
{
    if (!_selectedNodeCode)
        _selectedNodeCode = new SelectedNodeController(_platform.preferences, this);
    return _selectedNodeCode;
}

EffectiveNodeHolder *Providers::effectiveNodeProvider()
{
    if (!_effectiveNode)
        _effectiveNode = new EffectiveNodeHolder(nodesProvider(), selectedNodeCodeProvider(), this);
    return _effectiveNode;
}

SmartSelectHolder *Providers::isSmartSelectProvider()
{
    if (!_isSmartSelect)
        _isSmartSelect = new SmartSelectHolder(selectedNodeCodeProvider(), this);
    return _isSmartSelect;
}

NodeOrderController *Providers::nodeOrderProvider()
{
    if (!_nodeOrder)
        _nodeOrder = new NodeOrderController(_platform.preferences, this);
    return _nodeOrder;
}

SettingsController *Providers::settingsProvider()
{
    if (!_settings)
        _settings = new SettingsController(_platform.preferences, _platform.loginItem,
                                           vpnBridgeProvider(), this);
    return _settings;
}

QString Providers::appVersionProvider() const
{
    // The prefix is prepended to the package version as it stands, with no other formatting.
    return QStringLiteral("v") + _platform.packageVersion;
}

TokenStore *Providers::tokenStoreProvider()
{
    // Owned through a unique_ptr rather than the QObject parent tree, and created before the auth
    // notifier that keeps a raw pointer to it.
    if (!_tokenStore)
        _tokenStore = std::make_unique<TokenStore>(_platform.secureStorage, _platform.preferences);
    return _tokenStore.get();
}

AuthNotifier *Providers::authProvider()
{
    if (!_auth)
        _auth =
            new AuthNotifier(tokenStoreProvider(), _apiBaseUrl(), _platform.timing.request, this);
    return _auth;
}

DeviceLimitHolder *Providers::deviceLimitProvider()
{
    if (!_deviceLimit)
        _deviceLimit = new DeviceLimitHolder(this);
    return _deviceLimit;
}

ApiClient *Providers::apiClientProvider()
{
    if (!_apiClient)
        _apiClient = new ApiClient(_apiBaseUrl(), authProvider()->bearerAuth(),
                                   _platform.timing.request, this);
    return _apiClient;
}

AccountApi *Providers::accountApiProvider()
{
    if (!_accountApi)
        _accountApi = std::make_unique<AccountApi>(apiClientProvider());
    return _accountApi.get();
}

MeNotifier *Providers::meProvider()
{
    if (!_me)
        _me = new MeNotifier(authProvider(), accountApiProvider(), this);
    return _me;
}

DevicesNotifier *Providers::devicesProvider()
{
    if (!_devices)
        _devices = new DevicesNotifier(authProvider(), accountApiProvider(), this);
    return _devices;
}

std::shared_ptr<UsageHolder> Providers::usageProvider(int days, std::optional<QString> device)
{
    // An absent device maps to an empty string, so (7, nullopt) and (7, "") both become the key
    // (7, "") and share one holder.
    const std::pair key(days, device.value_or(QString()));
    // A missing key yields an empty weak_ptr, whose lock is null, so the code falls through to
    // creation; a live holder is returned as is.
    if (auto held = _usage.value(key).lock())
        return held;
    // Expired entries are swept only when a holder is created, which keeps dead keys from piling
    // up in the map.
    _usage.removeIf([](const auto &entry) { return entry.value().expired(); });
    // No parent is given: the shared_ptrs handed out decide how long the holder lives.
    auto holder = std::make_shared<UsageHolder>(authProvider(), accountApiProvider(), days, device);
    _usage.insert(key, holder);
    return holder;
}

StatsDeviceHolder *Providers::statsDeviceProvider()
{
    if (!_statsDevice)
        _statsDevice = new StatsDeviceHolder(this);
    return _statsDevice;
}

MeLoadingHolder *Providers::meLoadingProvider()
{
    if (!_meLoading)
        _meLoading = new MeLoadingHolder(authProvider(), meProvider(), this);
    return _meLoading;
}

DeviceIdentity *Providers::deviceIdentityProvider()
{
    if (!_deviceIdentity)
        _deviceIdentity = new DeviceIdentity(_platform.secureStorage, _platform.hostName,
                                             _platform.packageVersion, this);
    return _deviceIdentity;
}

LocalDeviceIdHolder *Providers::localDeviceIdProvider()
{
    if (!_localDeviceId)
        _localDeviceId = new LocalDeviceIdHolder(deviceIdentityProvider(), this);
    return _localDeviceId;
}

ConnectApiFactory Providers::connectApiFactoryProvider()
{
    // The limits are copied into the factory when it is made, not read again on each call.
    const ConnectTimeLimits limits{_platform.timing.request, _platform.timing.backendDisconnect};
    // Each call builds a fresh ConnectApi over the same base URL and notifier, and the caller owns
    // the returned unique_ptr.
    return [baseUrl = _apiBaseUrl(), limits, auth = authProvider()] {
        return std::make_unique<ConnectApi>(baseUrl, auth->bearerAuth(), limits);
    };
}

UpdateChecker *Providers::updateCheckerProvider()
{
    if (!_updateChecker)
        _updateChecker = new UpdateChecker(_apiBaseUrl(), _platform.packageVersion,
                                           _platform.timing.versionCheck, this);
    return _updateChecker;
}

ConnectionController *Providers::connectionProvider()
{
    if (!_connection) {
        // Filling the collaborators calls the other accessors, so the first read of the connection
        // builds the bridge, auth, catalogue, settings and device identity too.
        ConnectionController::Collaborators collaborators;
        collaborators.bridge = vpnBridgeProvider();
        collaborators.auth = authProvider();
        collaborators.nodes = nodesProvider();
        collaborators.effectiveNode = effectiveNodeProvider();
        collaborators.selectedNode = selectedNodeCodeProvider();
        collaborators.settings = settingsProvider();
        collaborators.deviceIdentity = deviceIdentityProvider();
        collaborators.deviceLimit = deviceLimitProvider();
        collaborators.connectApiFactory = connectApiFactoryProvider();
        collaborators.sleep = _platform.sleepMonitor;
        collaborators.network = _platform.networkReachability;
        // The backend address lookup is created here and only here, and is parented to the
        // Providers.
        collaborators.backendAddresses =
            new BackendAddresses(_platform.apiBaseUrl, _platform.timing.backendLookup, this);
        _connection = new ConnectionController(std::move(collaborators), _platform.timing,
                                               _platform.clock, this);
        // Seeded with the current flag and then kept in step by the signal, so a setForeground
        // made before this first read still applies.
        _connection->setForeground(_foreground);
        connect(this, &Providers::foregroundChanged, _connection,
                &ConnectionController::setForeground);
    }
    return _connection;
}

VpnStatsHolder *Providers::vpnStatsProvider()
{
    if (!_vpnStats)
        _vpnStats = new VpnStatsHolder(vpnBridgeProvider(), this);
    return _vpnStats;
}

void Providers::setForeground(bool foreground)
{
    // Stored for holders made later; the signal is emitted even when the value did not change.
    _foreground = foreground;
    emit foregroundChanged(foreground);
}
