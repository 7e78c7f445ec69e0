#pragma once

#include <QObject>

class SelectedNodeController;

// Whether smart select is on: the selected code is "AUTO".
class SmartSelectHolder : public QObject {
    Q_OBJECT
public:
    explicit SmartSelectHolder(SelectedNodeController *selected, QObject *parent = nullptr);

    bool state() const { return _on; }

signals:
    void changed();

private:
    void _recompute();

    SelectedNodeController *_selected;
    bool _on;
};
