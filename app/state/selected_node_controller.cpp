/*
 * Holds the selected node code. It starts at smartSelectCode, is replaced by a non-empty stored
 * code from the preferences, and every selection is written back.
 */
#include "state/selected_node_controller.h"

#include "models/node_selection.h"
#include "platform/preferences.h"

SelectedNodeController::SelectedNodeController(Preferences *preferences, QObject *parent)
    : QObject(parent)
    , _preferences(preferences)
    , _code(smartSelectCode)
{
    _load();
}

void SelectedNodeController::_load()
{
    if (_preferences) {
        const auto stored = _preferences->textValue(preferenceKey);
        // An empty stored code counts as none, so smart select stays.
        if (stored && !stored->isEmpty())
            _code = *stored;
    }
    _loaded = true;
}

void SelectedNodeController::select(const QString &code)
{
    if (code != _code) {
        _code = code;
        emit changed();
    }
    // The code is written even when unchanged, so the store ends up holding the last selection.
    if (_preferences)
        _preferences->setText(preferenceKey, code);
}
