#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class SceneWorld;

// One state of the app worth a picture: a name ("home-connect") and what
// drives a fresh app into that state. The set-up launches the world, acts
// through its fakes and holders, and waits until the state shows. It runs in
// Chinese, light, at the desktop size; the gallery then switches language,
// appearance and size on the running app for the other pictures.
struct Scene {
    QString name;
    std::function<QCoro::Task<>(SceneWorld &)> setUp;
    // Run again for every picture, after the variant is applied: what a
    // change of size or language undoes (a scrolled page) is done anew.
    std::function<QCoro::Task<>(SceneWorld &)> beforePicture = {};
};

// Every registered scene, in the order of registration.
const std::vector<Scene> &allScenes();

// Registers scenes; each scenes_<area>.cpp holds one at file scope:
//   const SceneList scenes{{"splash", [](SceneWorld &w) -> QCoro::Task<> { ... }}};
struct SceneList {
    SceneList(std::initializer_list<Scene> scenes);
};
