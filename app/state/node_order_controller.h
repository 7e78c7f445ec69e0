#pragma once

#include "models/node_order.h"

#include <QObject>
#include <QSet>
#include <QString>

class Preferences;

// The user's favourite nodes (by node id) and the order of the nodes page,
// read from the preferences at creation and written back on every change.
// The stored list is read as hostile: an id with a control character, an
// overlong one or one past the cap is dropped. Without a preferences store,
// or when it cannot keep a change, the change lasts for this run. Never throws.
class NodeOrderController : public QObject {
    Q_OBJECT
public:
    static inline const QString favouritesKey = QStringLiteral("node_favourites");
    static inline const QString sortKey = QStringLiteral("node_sort");
    // Far more than any catalogue has; a stored list longer than this is cut.
    static constexpr qsizetype maxFavourites = 20000;
    static constexpr qsizetype maxIdLength = 256;

    explicit NodeOrderController(Preferences *preferences, QObject *parent = nullptr);

    const QSet<QString> &favourites() const { return _favourites; }
    bool isFavourite(const QString &id) const { return _favourites.contains(id); }
    NodeSort sort() const { return _sort; }

    // Adds or removes one id; an id that cannot be stored is refused.
    void setFavourite(const QString &id, bool favourite);
    void setSort(NodeSort sort);

    // The stored text of a list of ids, and the ids a stored text holds.
    static QString favouritesText(const QSet<QString> &ids);
    static QSet<QString> favouritesFrom(const QString &text);
    static bool storableId(const QString &id);

signals:
    void favouritesChanged();
    void sortChanged();

private:
    Preferences *_preferences;
    QSet<QString> _favourites;
    NodeSort _sort = NodeSort::catalogue;
};
