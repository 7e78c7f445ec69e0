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

std::unique_ptr<QQmlApplicationEngine> startCompilingWindow()
{
    auto engine = makeQmlEngine();
    for (const char *url : {"qrc:/Velquin/Shell/Main.qml", "qrc:/Velquin/Screens/AuthScreen.qml"}) {
        // Owned by the engine, so that what it compiled stays cached as long.
        auto *component = new QQmlComponent(engine.get(), engine.get());
        component->loadUrl(QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous);
    }
    return engine;
}
