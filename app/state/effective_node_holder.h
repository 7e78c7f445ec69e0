#pragma once

#include "models/node.h"

#include <QObject>

class SelectedNodeController;

// The node a connection would use now, from the catalogue's list and the
// selected code; recomputed when either changes. The catalogue feeds its list
// through setNodes (an empty list while it loads or failed).
class EffectiveNodeHolder : public QObject {
    Q_OBJECT
public:
    explicit EffectiveNodeHolder(SelectedNodeController *selected, QObject *parent = nullptr);

    Node state() const { return _node; }

public slots:
    void setNodes(const QList<Node> &nodes);

signals:
    void changed();

private:
    void _recompute();

    SelectedNodeController *_selected;
    QList<Node> _nodes;
    Node _node;
};
