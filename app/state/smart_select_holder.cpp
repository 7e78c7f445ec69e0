/*
 * Tracks whether the selected code equals smartSelectCode. It recomputes on each change of the
 * selection and emits changed only when that flag flips.
 */
#include "state/smart_select_holder.h"

#include "models/node_selection.h"
#include "state/selected_node_controller.h"

SmartSelectHolder::SmartSelectHolder(SelectedNodeController *selected, QObject *parent)
    : QObject(parent)
    , _selected(selected)
    , _on(selected->state() == smartSelectCode)
{
    connect(selected, &SelectedNodeController::changed, this, &SmartSelectHolder::_recompute);
}

void SmartSelectHolder::_recompute()
{
    const bool on = _selected->state() == smartSelectCode;
    // Switching between two specific regions changes the code but not the flag, so nothing is
    // emitted.
    if (on == _on)
        return;
    _on = on;
    emit changed();
}
