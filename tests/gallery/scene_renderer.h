#pragma once

#include "scene_world.h"

#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QList>

struct Scene;
class QQuickWindow;

// Every language, appearance and size, in an order that changes little
// between neighbours; and the two the quick check draws.
QList<Variant> allVariants();
QList<Variant> quickVariants();

// What the window shows once nothing moves any more: two grabs a short while
// apart are the same picture. A window that never settles (a spinner) is
// taken as it is at the limit.
QCoro::Task<QImage> settledPicture(QQuickWindow *window);

// Sets up a fresh world for the scene and saves one picture per variant into
// folder as "<scene>-<variant>@<ratio>x.png". A scene that does not reach its
// state leaves "<scene>-FAILED@<ratio>x.png" with what it showed, and
// yields false.
QCoro::Task<bool> renderScene(const Scene &scene, const QList<Variant> &variants, QDir folder);
