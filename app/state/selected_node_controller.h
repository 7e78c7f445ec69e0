#pragma once

#include <QObject>
#include <QString>

class Preferences;

// The selected node code: "AUTO" (smart select) or a node's region. Read from
// the preferences at creation and written back on every selection. Without a
// preferences store the code stays "AUTO" for this run. Never throws.
class SelectedNodeController : public QObject {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("selected_node_code");

    explicit SelectedNodeController(Preferences *preferences, QObject *parent = nullptr);

    QString state() const { return _code; }
    // The stored code has been read, or reading it was impossible.
    bool loaded() const { return _loaded; }

    // Takes code unchecked: watchers see it first, then it is stored.
    void select(const QString &code);

signals:
    void changed();

private:
    void _load();

    Preferences *_preferences;
    QString _code;
    bool _loaded = false;
};
