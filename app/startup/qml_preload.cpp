#include "startup/qml_preload.h"

#include "startup/qml_modules.h"

#include <QQmlComponent>

std::unique_ptr<QQmlApplicationEngine> makeQmlEngine()
{
    linkQmlModules();
    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

namespace {

const char *const signInUrl = "qrc:/Velquin/Screens/AuthScreen.qml";
const char *const signInContentUrl = "qrc:/Velquin/Screens/AuthContent.qml";

void compileAsync(QQmlEngine *engine, const char *url)
{
    // Owned by the engine, so that what it compiled stays cached as long.
    auto *component = new QQmlComponent(engine, engine);
    component->loadUrl(QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous);
}

} // namespace

std::unique_ptr<QQmlApplicationEngine> startCompilingWindow(bool signInFirst)
{
    auto engine = makeQmlEngine();
    compileAsync(engine.get(), "qrc:/Velquin/Shell/Main.qml");
    compileAsync(engine.get(), signInFirst ? signInUrl : "qrc:/Velquin/Shell/Splash.qml");
    return engine;
}

void waitForCompiledSignIn(QQmlEngine *engine)
{
    // A compiling that is under way is finished on this thread, not begun anew.
    QQmlComponent(engine, QUrl(QString::fromLatin1(signInUrl)), QQmlComponent::PreferSynchronous);
}

void startCompilingSignInContent(QQmlEngine *engine)
{
    compileAsync(engine, signInContentUrl);
}
