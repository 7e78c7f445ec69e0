#pragma once

#include "models/node.h"

#include <QObject>

class NodesNotifier;
class SelectedNodeController;

// The node a connection would use now, from the catalogue's list (empty while
// it loads or failed) and the selected code; watches both, so whoever reads
// only this holder still gets the catalogue built and fetched.
class EffectiveNodeHolder : public QObject {
    Q_OBJECT
public:
    EffectiveNodeHolder(NodesNotifier *nodes, SelectedNodeController *selected,
                        QObject *parent = nullptr);

    Node state() const { return _node; }

signals:
    void changed();

private:
    Node _compute() const;
    void _recompute();

    NodesNotifier *_nodes;
    SelectedNodeController *_selected;
    Node _node;
};
