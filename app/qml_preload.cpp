#include "qml_preload.h"

#include "qml_modules.h"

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

} // namespace

std::unique_ptr<QQmlApplicationEngine> startCompilingWindow()
{
    auto engine = makeQmlEngine();
    for (const char *url : {"qrc:/Velquin/Shell/Main.qml", signInUrl}) {
        // Owned by the engine, so that what it compiled stays cached as long.
        auto *component = new QQmlComponent(engine.get(), engine.get());
        component->loadUrl(QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous);
    }
    return engine;
}

void waitForCompiledSignIn(QQmlEngine *engine)
{
    // A compiling that is under way is finished on this thread, not begun anew.
    QQmlComponent(engine, QUrl(QString::fromLatin1(signInUrl)), QQmlComponent::PreferSynchronous);
}
