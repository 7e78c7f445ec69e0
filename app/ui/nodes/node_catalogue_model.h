#pragma once

#include "models/node.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class AppText;

// The node catalogue as rows for the node lists, in catalogue order, with
// the selected node(s) marked and the favourites starred. A new list is merged in place: rows keep
// their place where the ids match and only rows that changed are reported,
// so a view over it does not jump when latencies arrive.
class NodeCatalogueModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through app.nodes")

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        RegionRole,
        // The name in the current language, and the English name beneath it.
        NameRole,
        SubtitleRole,
        PingLabelRole,
        // Lit signal bars of three.
        BarsRole,
        DownRole,
        // The selected mark; never on a node out of service.
        SelectedRole,
        // The 38-pixel flag, or "" for a region without one.
        FlagRole,
        // Name and latency (or that the node is unavailable), for screen readers.
        AccessibleNameRole,
        // The user's star.
        FavouriteRole,
    };

    NodeCatalogueModel(const AppText &text, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setNodes(const QList<Node> &nodes);
    // "AUTO" (smart select) marks no node; any other code marks every node
    // of that region.
    void setSelectedCode(const QString &code);
    void setText(const AppText &text);
    // The starred node ids; only rows whose star changed are reported.
    void setFavourites(const QSet<QString> &ids);

    const QList<Node> &nodes() const { return _nodes; }
    const QSet<QString> &favourites() const { return _favourites; }
    const Node &node(int row) const { return _nodes.at(row); }
    // The name in the language of the text in force.
    QString name(int row) const;
    // The names and the region, run together and lower-cased: what a search matches.
    const QString &searchText(int row) const { return _searchTexts.at(row); }

private:
    bool _marked(const Node &node) const;
    // One dataChanged per run of consecutive rows.
    void _emitRuns(const QList<int> &rows, const QList<int> &roles);

    const AppText *_text;
    QList<Node> _nodes;
    QList<QString> _searchTexts;
    QString _selectedCode = QStringLiteral("AUTO");
    QSet<QString> _favourites;
};
