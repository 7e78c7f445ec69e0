#include "scene.h"
#include "scene_world.h"
#include "ui/toast_center.h"
#include "ui/view_providers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The shared controls on one sheet over the running app.
namespace {

const SceneList scenes{
    {QStringLiteral("controls"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await w.launch();
         QQuickItem *content = w.window()->contentItem();
         QQmlComponent component(qmlEngine(content->childItems().value(0)),
                                 QUrl(QStringLiteral("qrc:/gallery/ControlsSheet.qml")));
         auto *sheet = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
             {{QStringLiteral("app"), QVariant::fromValue(w.views())}}));
         if (!sheet)
             throw SceneError(component.errorString());
         sheet->setParent(content);
         sheet->setParentItem(content);
         sheet->setZ(1000);
         sheet->setSize(content->size());
         QObject::connect(content, &QQuickItem::widthChanged, sheet,
                          [sheet, content] { sheet->setWidth(content->width()); });
         QObject::connect(content, &QQuickItem::heightChanged, sheet,
                          [sheet, content] { sheet->setHeight(content->height()); });
         w.views()->toast()->show(QStringLiteral("已复制到剪贴板 · Copied"));
         co_await w.untilShown(QStringLiteral("controls"));
     }},
};

} // namespace
