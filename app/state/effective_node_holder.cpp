/*
 * Caches the node that effectiveNode picks from the catalogue's list and the selected code, so
 * readers never recompute it. The changed signals of both sources lead into _recompute, which
 * emits changed only when the picked node differs from the cached one.
 */
#include "state/effective_node_holder.h"

#include "models/node_selection.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"

// _node is filled by _compute in the initializer list; this works because _nodes and _selected are
// declared, and so initialised, before _node.
EffectiveNodeHolder::EffectiveNodeHolder(NodesNotifier *nodes, SelectedNodeController *selected,
                                         QObject *parent)
    : QObject(parent)
    , _nodes(nodes)
    , _selected(selected)
    , _node(_compute())
{
    connect(nodes, &NodesNotifier::changed, this, &EffectiveNodeHolder::_recompute);
    connect(selected, &SelectedNodeController::changed, this, &EffectiveNodeHolder::_recompute);
}

Node EffectiveNodeHolder::_compute() const
{
    // A catalogue still loading or failed counts as empty, whatever it held before.
    const auto &catalogue = _nodes->state();
    const bool listed = catalogue.kind() == AsyncValue<QList<Node>>::Kind::data;
    return effectiveNode(listed ? *catalogue.value() : QList<Node>{}, _selected->state());
}

void EffectiveNodeHolder::_recompute()
{
    Node node = _compute();
    // Comparing first means that a catalogue refresh or a re-selection that leaves the pick
    // unchanged notifies nobody.
    if (node == _node)
        return;
    _node = std::move(node);
    emit changed();
}
