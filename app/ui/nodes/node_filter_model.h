#pragma once

#include "models/node_order.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class NodeCatalogueModel;

// The catalogue rows a search keeps, the starred ones first, each group in
// catalogue order or by latency (orderedRows). A query of white space only
// keeps every row; any other query, lower-cased as typed (inner and outer
// spaces kept), keeps the rows whose names and region, run together and
// lower-cased, contain it. A change of the query, the stars, the order or
// the catalogue moves only the stretch of rows that differs, a single row
// that changes place (a star) is one move, and the same rows in another
// order (a change of order) are one sorting layout change, so that a view
// keeps its delegates.
class NodeFilterModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through app.nodes")

public:
    explicit NodeFilterModel(NodeCatalogueModel *source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return _query; }
    void setQuery(const QString &query);
    NodeSort sort() const { return _sort; }
    void setSort(NodeSort sort);

    // The catalogue row behind a row of this model.
    int sourceRow(int row) const { return _rows.at(row); }

private:
    // The query lower-cased, or nothing when every row matches.
    QString _needle() const;
    bool _matches(int row, const QString &needle) const;
    void _refilter();
    void _apply(QList<int> rows, QList<QString> ids);
    // Whether a catalogue row in first..last now matches where it did not, or
    // the other way round.
    QHash<QString, int> _rowsOfSameIds(const QList<QString> &ids, qsizetype first,
                                       qsizetype last) const;
    bool _matchChanged(int first, int last) const;
    void _onSourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                              const QList<int> &roles);

    NodeCatalogueModel *_source;
    QString _query;
    NodeSort _sort = NodeSort::catalogue;
    // Catalogue rows kept, in the order shown, and the ids they had when
    // kept: the ids still name the rows after the catalogue has moved on.
    QList<int> _rows;
    QList<QString> _ids;
    // For each catalogue row its row here, or -1.
    QList<int> _positions;
};
