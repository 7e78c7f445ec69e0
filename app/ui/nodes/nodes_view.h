#pragma once

#include "l10n/text_pair.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class NodeCatalogueModel;
class NodeFilterModel;
class Providers;

// What the nodes page shows and does: the searched catalogue with the
// selected node marked, the favourites starred and on top in the order
// chosen (both kept in the preferences), the page's refresh (a 15-second timer while a page
// is open, the refresh button, the pull), and choosing a node or smart
// select, asking first while a connection is up or being made.
//
// A page calls open() when it comes on screen and close() when it goes; the
// timer runs while any page is open, and the last close drops the query and
// any open question. Owns its models and its timer; never throws.
class NodesView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through app.nodes")
    Q_PROPERTY(NodeFilterModel *model READ model CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool smartSelect READ smartSelect NOTIFY smartSelectChanged)
    // A switch of node waits for an answer; the title names the node, in
    // the language of the moment.
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmTitleChanged)
    // What stands where no row does: why the list is empty (nothing loaded,
    // nothing offered, nothing matching the search), "" while rows show or
    // the first load runs; failed when the load failed and a retry helps.
    Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY emptyNoteChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY emptyNoteChanged)
    // The rows go lowest latency first (unmeasured last) instead of in the
    // catalogue's order; the favourites stay on top either way.
    Q_PROPERTY(bool byLatency READ byLatency WRITE setByLatency NOTIFY byLatencyChanged)

public:
    explicit NodesView(Providers *providers, QObject *parent = nullptr);
    ~NodesView() override;

    NodeFilterModel *model() const { return _filter; }
    NodeCatalogueModel *catalogue() const { return _catalogue; }
    QString query() const;
    void setQuery(const QString &query);
    bool refreshing() const { return _refreshing; }
    bool smartSelect() const;
    bool confirming() const { return !_pendingCode.isEmpty(); }
    QString confirmTitle() const;
    QString emptyNote() const { return _emptyNote; }
    bool failed() const { return _failed; }
    bool byLatency() const;
    void setByLatency(bool byLatency);

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // The page's refresh; does nothing while one is running.
    Q_INVOKABLE void refresh();
    // A row of the searched list; a node out of service cannot be chosen.
    Q_INVOKABLE void chooseNode(int row);
    Q_INVOKABLE void chooseSmart();
    // Stars or unstars a row of the searched list; it moves to its group.
    Q_INVOKABLE void setFavourite(int row, bool favourite);
    // The answer to the switch question: true switches, false (Cancel or a
    // dismissal) leaves everything as it was.
    Q_INVOKABLE void answerSwitch(bool confirmed);
    // The flag image of a region for a badge of that size, or "".
    Q_INVOKABLE QString flagSource(const QString &region, int size) const;

signals:
    void queryChanged();
    void refreshingChanged();
    void smartSelectChanged();
    void confirmingChanged();
    void confirmTitleChanged();
    void emptyNoteChanged();
    void byLatencyChanged();
    // A node or smart select was chosen; the shell goes back to connecting.
    void picked();

private:
    QCoro::Task<> _refresh();
    void _onSelect(const QString &code, const TextPair &name);
    void _pick(const QString &code);
    void _setRefreshing(bool refreshing);
    void _setPending(const QString &code, const TextPair &title);
    void _updateEmptyNote();

    Providers *_providers;
    NodeCatalogueModel *_catalogue;
    NodeFilterModel *_filter;
    QTimer _timer;
    int _openPages = 0;
    bool _refreshing = false;
    QString _pendingCode;
    TextPair _confirmTitle;
    QString _emptyNote;
    bool _failed = false;
};
