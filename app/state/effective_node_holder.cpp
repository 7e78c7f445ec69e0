#include "state/effective_node_holder.h"

#include "models/node_selection.h"
#include "state/selected_node_controller.h"

EffectiveNodeHolder::EffectiveNodeHolder(SelectedNodeController *selected, QObject *parent)
    : QObject(parent)
    , _selected(selected)
    , _node(placeholderNode())
{
    connect(selected, &SelectedNodeController::changed, this, &EffectiveNodeHolder::_recompute);
}

void EffectiveNodeHolder::setNodes(const QList<Node> &nodes)
{
    _nodes = nodes;
    _recompute();
}

void EffectiveNodeHolder::_recompute()
{
    Node node = effectiveNode(_nodes, _selected->state());
    if (node == _node)
        return;
    _node = std::move(node);
    emit changed();
}
