#pragma once

#include "fake_backend.h"
#include "in_memory_preferences.h"
#include "platform/channels/channel_messenger.h"
#include "platform/platform.h"
#include "recording_login_item.h"
#include "scene_keychain.h"
#include "scriptable_engine_host.h"

#include <QAccessible>
#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class Providers;
class QQmlApplicationEngine;
class QQuickItem;
class VelquinApp;
class ViewProviders;

// A scene could not reach its state; the text says what it waited for.
class SceneError : public std::runtime_error {
public:
    explicit SceneError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};

// How a picture is taken: language, appearance and window size.
struct Variant {
    bool zh = true;
    bool dark = false;
    bool mobile = false;

    QSize size() const { return mobile ? QSize(390, 844) : QSize(920, 640); }
    // "zh-light-desktop"
    QString name() const;
};

// A fresh app for one scene: fakes of everything outside it (the backend
// answering as the sample account, an in-memory keychain and preferences,
// the scriptable engine host) and, once launched, the real main window over
// Providers built from them. Scenes reach state only through these fakes and
// the app's own holders, as a user's actions would.
class SceneWorld {
public:
    explicit SceneWorld(Variant variant = {});
    ~SceneWorld();
    SceneWorld(const SceneWorld &) = delete;
    SceneWorld &operator=(const SceneWorld &) = delete;

    FakeBackend backend;
    SceneKeychain keychain;
    InMemoryPreferences preferences;
    RecordingLoginItem loginItem;
    ChannelMessenger messenger;
    ScriptableEngineHost engine{&messenger};
    // The app's periods and limits; a scene that holds an answer for its
    // picture lengthens the limit before it launches.
    Timing timing;

    enum class Start { signedOut, signedIn };
    // Builds the Providers and shows the main window in the current variant.
    // signedIn stores the sample account's session first, as a returning
    // user's keychain holds it.
    QCoro::Task<> launch(Start start = Start::signedOut);
    // Shows a page of the gallery's own (a Window taking `app`, such as
    // qrc:/Velquin/Gallery/ControlsSheet.qml) in place of the main window.
    QCoro::Task<> launchPage(const QUrl &page);

    Providers *providers() const { return _providers.get(); }
    ViewProviders *views() const;
    QQuickWindow *window() const;

    // Language, appearance and size, applied to the running app.
    void apply(const Variant &variant);
    const Variant &variant() const { return _variant; }

    // Polls until condition holds; throws SceneError naming what after limit.
    QCoro::Task<> until(std::function<bool()> condition, const QString &what,
                        std::chrono::milliseconds limit = std::chrono::seconds(10));
    // A shown item whose accessible name (or, lacking one, text) is name,
    // with the role when one is given; null when there is none.
    QQuickItem *shown(const QString &name, QAccessible::Role role = QAccessible::NoRole) const;
    // Waits until such an item shows and yields it.
    QCoro::Task<QQuickItem *> untilShown(const QString &name,
                                         QAccessible::Role role = QAccessible::NoRole);

    // What the window shows once nothing moves any more: two grabs a short
    // while apart are the same picture. A window that never settles (a
    // spinner) is taken as it is at the limit.
    QCoro::Task<QImage> settledPicture();

private:
    Platform _platform();
    QCoro::Task<> _show();

    Variant _variant;
    std::unique_ptr<Providers> _providers;
    std::unique_ptr<VelquinApp> _app;
    // A gallery page's own engine and views, when one is shown.
    std::unique_ptr<ViewProviders> _pageViews;
    std::unique_ptr<QQmlApplicationEngine> _pageEngine;
    QPointer<QQuickWindow> _pageWindow;
};
