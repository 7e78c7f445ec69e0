#pragma once

#include "platform/platform.h"
#include "services/connect_api.h"

#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppTextHolder;
class ConnectionController;
class VpnStatsHolder;
class EffectiveNodeHolder;
class FormFactorHolder;
class LocaleController;
class SelectedNodeController;
class NodeOrderController;
class SettingsController;
class SmartSelectHolder;
class StatsDeviceHolder;
class ThemeModeHolder;
class AccountApi;
class ApiClient;
class AuthNotifier;
class ConnectApi;
class DeviceIdentity;
class DeviceLimitHolder;
class DevicesNotifier;
class LocalDeviceIdHolder;
class MeLoadingHolder;
class MeNotifier;
class NavViewHolder;
class NodesNotifier;
class TokenStore;
class UpdateChecker;
class UsageHolder;
class VpnBridge;

// Owns every app-wide state holder and creates each on first read. One per
// run in production; each test builds its own over fakes.
class Providers : public QObject {
    Q_OBJECT
public:
    explicit Providers(Platform platform, QObject *parent = nullptr);
    ~Providers() override;

    const Platform &platform() const { return _platform; }

    // The one bridge to the native VPN engine, kept for the life of the Providers.
    VpnBridge *vpnBridgeProvider();

    // The language of this run (Chinese at every start) and its text table.
    LocaleController *localeProvider();
    AppTextHolder *appTextProvider();
    // Light, dark or follow the system; every start follows the system.
    ThemeModeHolder *themeModeProvider();
    // The destination of the home shells (connect at every start) and the
    // form factor of the main window.
    NavViewHolder *navViewProvider();
    FormFactorHolder *formFactorProvider();

    // The node catalogue; its first read builds it (a signed-in user's list
    // is fetched and measured).
    NodesNotifier *nodesProvider();

    // The selected node code, the node a connection would use now, and
    // whether smart select is on. The effective node watches the catalogue,
    // so its first read builds that too.
    SelectedNodeController *selectedNodeCodeProvider();
    EffectiveNodeHolder *effectiveNodeProvider();
    SmartSelectHolder *isSmartSelectProvider();
    // The favourite nodes and the order of the nodes page, kept in the preferences.
    NodeOrderController *nodeOrderProvider();

    // The user settings; the first read loads them and applies the login
    // item and the kill switch.
    SettingsController *settingsProvider();
    // "v" followed by the package version.
    QString appVersionProvider() const;
    TokenStore *tokenStoreProvider();
    AuthNotifier *authProvider();
    DeviceLimitHolder *deviceLimitProvider();
    ApiClient *apiClientProvider();
    AccountApi *accountApiProvider();
    MeNotifier *meProvider();
    DevicesNotifier *devicesProvider();
    // One holder per key, alive while someone holds it.
    std::shared_ptr<UsageHolder> usageProvider(int days, std::optional<QString> device);
    MeLoadingHolder *meLoadingProvider();
    // The device the statistics page shows; none (all devices) at every start.
    StatsDeviceHolder *statsDeviceProvider();
    DeviceIdentity *deviceIdentityProvider();
    LocalDeviceIdHolder *localDeviceIdProvider();
    ConnectApiFactory connectApiFactoryProvider();
    UpdateChecker *updateCheckerProvider();

    // The application came to the foreground (true) or went to the background.
    void setForeground(bool foreground);
    // Whether the main window is shown; holders made later start from it.
    bool foreground() const { return _foreground; }

    // The connection state machine, and the engine's latest statistics.
    ConnectionController *connectionProvider();
    VpnStatsHolder *vpnStatsProvider();

signals:
    void foregroundChanged(bool foreground);

private:
    QString _apiBaseUrl() const;
    // Whether a VPN connection is up: the catalogue does not probe then.
    bool _isConnected() const;

    Platform _platform;
    bool _foreground = true;
    VpnBridge *_vpnBridge = nullptr;
    LocaleController *_locale = nullptr;
    AppTextHolder *_appText = nullptr;
    ThemeModeHolder *_themeMode = nullptr;
    NavViewHolder *_navView = nullptr;
    FormFactorHolder *_formFactor = nullptr;
    NodesNotifier *_nodes = nullptr;
    SelectedNodeController *_selectedNodeCode = nullptr;
    NodeOrderController *_nodeOrder = nullptr;
    EffectiveNodeHolder *_effectiveNode = nullptr;
    SmartSelectHolder *_isSmartSelect = nullptr;
    SettingsController *_settings = nullptr;
    std::unique_ptr<TokenStore> _tokenStore;
    AuthNotifier *_auth = nullptr;
    DeviceLimitHolder *_deviceLimit = nullptr;
    ApiClient *_apiClient = nullptr;
    std::unique_ptr<AccountApi> _accountApi;
    MeNotifier *_me = nullptr;
    DevicesNotifier *_devices = nullptr;
    QMap<std::pair<int, QString>, std::weak_ptr<UsageHolder>> _usage;
    MeLoadingHolder *_meLoading = nullptr;
    StatsDeviceHolder *_statsDevice = nullptr;
    DeviceIdentity *_deviceIdentity = nullptr;
    LocalDeviceIdHolder *_localDeviceId = nullptr;
    UpdateChecker *_updateChecker = nullptr;
    ConnectionController *_connection = nullptr;
    VpnStatsHolder *_vpnStats = nullptr;
};
