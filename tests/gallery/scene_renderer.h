#pragma once

#include "scene_world.h"

#include <QCoroTask>
#include <QDir>
#include <QList>

struct Scene;

// Every language, appearance and size, in an order that changes little
// between neighbours; and the two the quick check draws.
QList<Variant> allVariants();
QList<Variant> quickVariants();

// Sets up a fresh world for the scene and saves one picture per variant into
// folder as "<scene>-<variant>@<ratio>x.png". A scene that does not reach its
// state leaves "<scene>-FAILED@<ratio>x.png" with what it showed, and
// yields false.
QCoro::Task<bool> renderScene(const Scene &scene, const QList<Variant> &variants, QDir folder);
