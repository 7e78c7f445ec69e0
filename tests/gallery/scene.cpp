/*
 * Scenes gather in a function-local static vector that file-scope SceneList objects fill during
 * static initialisation.
 */
#include "scene.h"

namespace {

std::vector<Scene> &registry()
{
    static std::vector<Scene> scenes;
    return scenes;
}

} // namespace

const std::vector<Scene> &allScenes()
{
    return registry();
}

SceneList::SceneList(std::initializer_list<Scene> scenes)
{
    registry().insert(registry().end(), scenes);
}
