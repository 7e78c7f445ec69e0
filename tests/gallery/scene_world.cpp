/*
 * Builds the world a gallery scene runs in and the queries scenes use on it. The constructor
 * points the sample account's answers at the fake backend. launch, or launchPage for a gallery
 * page, builds Providers from _platform, loads a window and awaits _show, which applies the
 * current variant and waits for exposure. window and views prefer the real app and fall back to
 * the page's own engine and views. until polls a condition every 20 ms; untilShown and
 * settledPicture rest on it or on the same polling. The destructor tears down the engine, views,
 * app and providers in that order.
 */
#include "scene_world.h"

#include "await_task.h"
#include "sample_account.h"
#include "startup/qml_modules.h"
#include "state/app_providers.h"
#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"
#include "velquin_app.h"

#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

using namespace std::chrono_literals;

void qml_register_types_Velquin_Gallery();

namespace {

// Keeps the gallery's own QML module in the program, as linkQmlModules does
// for the app's.
void linkGalleryModule()
{
    // Storing the registration function's address in a volatile static keeps it referenced, so the
    // linker keeps the module's code.
    static void (*volatile const module)() = &qml_register_types_Velquin_Gallery;
    (void)module;
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(item);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    // An item with no accessible name, or no accessible interface, is matched by its "text"
    // property instead.
    return name.isEmpty() ? item->property("text").toString() : name;
}

QQuickItem *findShown(QQuickItem *parent, const QString &name, QAccessible::Role role)
{
    const QList<QQuickItem *> children = parent->childItems();
    for (QQuickItem *child : children) {
        // A hidden or fully transparent item is skipped along with its whole subtree; otherwise
        // the search is depth-first, returning the first match in child order.
        if (!child->isVisible() || child->opacity() <= 0)
            continue;
        if (accessibleName(child) == name) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(child);
            // NoRole accepts any role, even when the item has no accessible interface.
            if (role == QAccessible::NoRole || (face && face->role() == role))
                return child;
        }
        if (QQuickItem *found = findShown(child, name, role))
            return found;
    }
    return nullptr;
}

} // namespace

QString Variant::name() const
{
    return QStringLiteral("%1-%2-%3")
        .arg(zh ? QStringLiteral("zh") : QStringLiteral("en"),
             dark ? QStringLiteral("dark") : QStringLiteral("light"),
             mobile ? QStringLiteral("mobile") : QStringLiteral("desktop"));
}

SceneWorld::SceneWorld(Variant variant)
    : _variant(variant)
{
    // Probes connect to the backend's own listener, which accepts.
    SampleAccount::answerOn(backend, QUrl(backend.baseUrl()).port());
}

SceneWorld::~SceneWorld()
{
    // The views go before the holders they read.
    _pageEngine.reset();
    // The page engine is reset before its views, and the app before the providers it was built
    // over, so nothing outlives what it reads.
    _pageViews.reset();
    _app.reset();
    _providers.reset();
}

ViewProviders *SceneWorld::views() const
{
    // When an app exists its views and window win; before any launch both are null.
    return _app ? _app->views() : _pageViews.get();
}

QQuickWindow *SceneWorld::window() const
{
    return _app ? _app->window() : _pageWindow.get();
}

QCoro::Task<> SceneWorld::launch(Start start)
{
    if (start == Start::signedIn) {
        co_await keychain.values.write(QStringLiteral("velquin_access_token"),
                                       SampleAccount::accessToken);
        co_await keychain.values.write(QStringLiteral("velquin_refresh_token"),
                                       SampleAccount::refreshToken);
        co_await keychain.values.write(QStringLiteral("velquin_last_email"), SampleAccount::email);
        co_await keychain.values.write(QStringLiteral("velquin_onboarded"), QStringLiteral("1"));
        co_await keychain.values.write(QStringLiteral("velquin_device_id"),
                                       SampleAccount::deviceId);
    }
    // The session is written to the keychain before Providers is built, so it is already stored
    // when the providers are built.
    _providers = std::make_unique<Providers>(_platform());
    _app = std::make_unique<VelquinApp>(_providers.get());
    if (!window())
        throw SceneError(QStringLiteral("the main window did not load"));
    co_await _show();
}

Platform SceneWorld::_platform()
{
    Platform platform;
    platform.messenger = &messenger;
    platform.secureStorage = &keychain;
    platform.preferences = &preferences;
    platform.loginItem = &loginItem;
    platform.packageVersion = SampleAccount::appVersion;
    platform.hostName = QStringLiteral("lin-desktop");
    platform.apiBaseUrl = QUrl(backend.baseUrl());
    platform.webBaseUrl = QUrl(backend.baseUrl());
    // As a user with the engine installed sees it.
    platform.trafficScope = TrafficScope::proxyAware;
    platform.timing = timing;
    return platform;
}

QCoro::Task<> SceneWorld::launchPage(const QUrl &page)
{
    _providers = std::make_unique<Providers>(_platform());
    _pageViews = std::make_unique<ViewProviders>(_providers.get());
    _pageEngine = std::make_unique<QQmlApplicationEngine>();
    // Set up as the app sets up its own engine.
    linkQmlModules();
    linkGalleryModule();
    _pageEngine->addImportPath(QStringLiteral("qrc:/"));
    _pageViews->attachTo(_pageEngine.get());
    _pageEngine->setInitialProperties(
        {{QStringLiteral("app"), QVariant::fromValue(_pageViews.get())}});
    _pageEngine->load(page);
    // A page whose root object is not a QQuickWindow leaves _pageWindow null and takes the same
    // error path as a page that failed to load.
    if (!_pageEngine->rootObjects().isEmpty())
        _pageWindow = qobject_cast<QQuickWindow *>(_pageEngine->rootObjects().constFirst());
    if (!_pageWindow)
        throw SceneError(QStringLiteral("the page %1 did not load").arg(page.toString()));
    co_await _show();
}

QCoro::Task<> SceneWorld::_show()
{
    // The variant is applied before show, so the first exposed frame already has its language,
    // theme and size.
    apply(_variant);
    window()->show();
    co_await until([this] { return window()->isExposed(); }, QStringLiteral("the window shown"));
}

void SceneWorld::apply(const Variant &variant)
{
    _variant = variant;
    // Before launch there is no window: only the variant is kept, and _show applies it later.
    if (!window())
        return;
    views()->setLanguageZh(variant.zh);
    views()->theme()->setDark(variant.dark);
    window()->resize(variant.size());
}

QCoro::Task<> SceneWorld::until(std::function<bool()> condition, const QString &what,
                                std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The condition is checked before the first sleep, so one that already holds returns at once;
    // with the 10 s default a condition that never holds is tried about 500 times before the
    // throw.
    while (!condition()) {
        if (deadline.hasExpired())
            throw SceneError(QStringLiteral("no %1 within %2 ms").arg(what).arg(limit.count()));
        co_await QCoro::sleepFor(20ms);
    }
}

QQuickItem *SceneWorld::shown(const QString &name, QAccessible::Role role) const
{
    return window() ? findShown(window()->contentItem(), name, role) : nullptr;
}

QCoro::Task<QQuickItem *> SceneWorld::untilShown(const QString &name, QAccessible::Role role)
{
    // The lambda captures name and role by reference, which holds because it runs only while this
    // coroutine's frame is alive.
    co_await until([&] { return shown(name, role) != nullptr; },
                   QStringLiteral("\"%1\"").arg(name));
    co_return shown(name, role);
}

QCoro::Task<QImage> SceneWorld::settledPicture()
{
    // Grabs are compared 80 ms apart; a window that keeps changing gets about 37 comparisons
    // before the 3 s limit and the last grab is returned.
    const QDeadlineTimer deadline(3s);
    QImage last = window()->grabWindow();
    while (!deadline.hasExpired()) {
        co_await QCoro::sleepFor(80ms);
        QImage next = window()->grabWindow();
        if (next == last)
            co_return next;
        last = std::move(next);
    }
    co_return last;
}
