/*
 * Declares the object the root QML view receives as its app property, through which screens reach
 * their controllers. Each controller is made on first read and kept as a child of this object, so
 * those properties can be constant. Only text can change, and it does so when the app text holder
 * signals a change.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AccountView;
class AuthForm;
class ConnectionIndicator;
class ConnectionView;
class ContactView;
class DiagnosticsView;
class DeviceLimitView;
class DevicesView;
class NavController;
class NodesView;
class OnboardingView;
class Providers;
class QQmlEngine;
class RootFlow;
class SettingsView;
class StatsView;
class TextTable;
class ThemeController;
class ToastCenter;
class UpdatePrompt;
class WindowLayout;

// A lazily built registry of view controllers. Each getter creates its object once, with this
// object as parent, and returns the same pointer afterwards; that is what lets the QML properties
// be CONSTANT.
class ViewProviders : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the app for its root view")
    Q_PROPERTY(TextTable *text READ text NOTIFY textChanged)
    Q_PROPERTY(ThemeController *theme READ theme CONSTANT)
    Q_PROPERTY(NodesView *nodes READ nodes CONSTANT)
    Q_PROPERTY(StatsView *stats READ stats CONSTANT)
    Q_PROPERTY(ToastCenter *toast READ toast CONSTANT)
    Q_PROPERTY(AccountView *account READ account CONSTANT)
    Q_PROPERTY(DevicesView *devices READ devices CONSTANT)
    Q_PROPERTY(SettingsView *settings READ settings CONSTANT)
    Q_PROPERTY(UpdatePrompt *update READ update CONSTANT)
    Q_PROPERTY(ContactView *contact READ contact CONSTANT)
    Q_PROPERTY(DiagnosticsView *diagnostics READ diagnostics CONSTANT)
    Q_PROPERTY(RootFlow *rootFlow READ rootFlow CONSTANT)
    Q_PROPERTY(WindowLayout *layout READ layout CONSTANT)
    Q_PROPERTY(NavController *nav READ nav CONSTANT)
    Q_PROPERTY(ConnectionIndicator *indicator READ indicator CONSTANT)
    Q_PROPERTY(AuthForm *auth READ auth CONSTANT)
    Q_PROPERTY(OnboardingView *onboarding READ onboarding CONSTANT)
    Q_PROPERTY(DeviceLimitView *deviceLimit READ deviceLimit CONSTANT)
    Q_PROPERTY(ConnectionView *connection READ connection CONSTANT)

public:
    explicit ViewProviders(Providers *providers, QObject *parent = nullptr);
    ~ViewProviders() override;

    // The shared state the controllers are built from. This object never deletes it.
    Providers *providers() const { return _providers; }

    // Makes this app's theme the one attached types (Theme) read in the
    // objects engine makes.
    void attachTo(QQmlEngine *engine);

    // The text table of the current language.
    TextTable *text();
    // The language switches: Chinese when zh is set, else English.
    Q_INVOKABLE void setLanguageZh(bool zh);

    // Any getter below may construct its object, and with it others it needs, such as toast or
    // nav. None of them returns null.
    ThemeController *theme();
    NodesView *nodes();
    StatsView *stats();
    // The short notices over the window; C++ callers show them here too.
    ToastCenter *toast();
    AccountView *account();
    DevicesView *devices();
    SettingsView *settings();
    UpdatePrompt *update();
    ContactView *contact();
    DiagnosticsView *diagnostics();
    RootFlow *rootFlow();
    WindowLayout *layout();
    NavController *nav();
    ConnectionIndicator *indicator();
    AuthForm *auth();
    OnboardingView *onboarding();
    DeviceLimitView *deviceLimit();
    ConnectionView *connection();

signals:
    // Emitted when the app text holder changes, so QML reads text again and may get the other
    // language's table.
    void textChanged();

private:
    // Given at construction and used by every getter, so it must outlive this object.
    Providers *_providers;
    // One table per language, made on first need and then kept, so switching back does not rebuild
    // it.
    TextTable *_zh = nullptr;
    TextTable *_en = nullptr;
    // Each controller pointer stays null until its getter first runs.
    ThemeController *_theme = nullptr;
    NodesView *_nodes = nullptr;
    StatsView *_stats = nullptr;
    ToastCenter *_toast = nullptr;
    AccountView *_account = nullptr;
    DevicesView *_devices = nullptr;
    SettingsView *_settings = nullptr;
    UpdatePrompt *_update = nullptr;
    ContactView *_contact = nullptr;
    DiagnosticsView *_diagnostics = nullptr;
    RootFlow *_rootFlow = nullptr;
    WindowLayout *_layout = nullptr;
    NavController *_nav = nullptr;
    ConnectionIndicator *_indicator = nullptr;
    AuthForm *_auth = nullptr;
    OnboardingView *_onboarding = nullptr;
    DeviceLimitView *_deviceLimit = nullptr;
    ConnectionView *_connection = nullptr;
};
