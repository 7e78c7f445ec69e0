/*
 * Draws one scene in each of a list of variants and writes a PNG per variant into a folder, named
 * by scene, variant and the window's rounded device pixel ratio. renderScene builds one SceneWorld
 * in the first variant and awaits the scene's setUp once. For each variant it then applies it,
 * waits for the window to take its size, runs the optional beforePicture hook and saves a settled
 * grab. A SceneError ends the run, is reported on stderr, leaves a FAILED grab and yields false.
 */
#include "scene_renderer.h"

#include "scene.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>
#include <cstdio>

using namespace std::chrono_literals;

namespace {

QString fileName(const QString &scene, const QString &variant, const QQuickWindow *window)
{
    // A ratio of 1.5 rounds to 2, so such a screen writes "@2x" files.
    const int ratio = int(std::lround(window->devicePixelRatio()));
    return QStringLiteral("%1-%2@%3x.png").arg(scene, variant).arg(ratio);
}

void report(const QString &line)
{
    std::fprintf(stderr, "%s\n", qPrintable(line));
}

} // namespace

QList<Variant> allVariants()
{
    QList<Variant> variants;
    // Mobile changes least often and dark most often, so neighbouring variants usually differ only
    // in appearance; the eight begin with zh-light-desktop.
    for (const bool mobile : {false, true}) {
        for (const bool zh : {true, false}) {
            for (const bool dark : {false, true})
                variants.append({zh, dark, mobile});
        }
    }
    return variants;
}

QList<Variant> quickVariants()
{
    return {{true, false, false}, {false, true, true}};
}

QCoro::Task<bool> renderScene(const Scene &scene, const QList<Variant> &variants, QDir folder)
{
    SceneWorld world(variants.value(0));
    try {
        co_await scene.setUp(world);
        for (const Variant &variant : variants) {
            world.apply(variant);
            QQuickWindow *window = world.window();
            // The content item is checked as well as the window, since a picture taken before the
            // layout follows the resize would show the previous size.
            co_await world.until(
                [window, &variant] {
                    return window->size() == variant.size() &&
                           window->contentItem()->size() == variant.size();
                },
                QStringLiteral("window of %1x%2")
                    .arg(variant.size().width())
                    .arg(variant.size().height()));
            if (scene.beforePicture)
                co_await scene.beforePicture(world);
            const QImage picture = co_await world.settledPicture();
            const QString name = fileName(scene.name, variant.name(), window);
            if (picture.isNull() || !picture.save(folder.filePath(name)))
                throw SceneError(QStringLiteral("could not save ") + name);
            report(QStringLiteral("gallery: ") + name);
        }
        co_return true;
    } catch (const SceneError &error) {
        report(QStringLiteral("gallery: scene %1 failed: %2")
                   .arg(scene.name, QString::fromStdString(error.what())));
    }
    if (QQuickWindow *window = world.window())
        window->grabWindow().save(
            folder.filePath(fileName(scene.name, QStringLiteral("FAILED"), window)));
    co_return false;
}
