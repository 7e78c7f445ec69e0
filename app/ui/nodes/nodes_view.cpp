/*
 * Connects the node providers to the catalogue and filter models, and carries out the page's
 * actions. The constructor gives the catalogue the selected code, the stars and the order before
 * the nodes, then follows each provider's signals. Every change that can alter the shown rows or
 * their language works out the empty note again. Opening is counted, so the refresh timer runs
 * while any page is open. Choosing a node either selects it at once or, with a connection not off,
 * keeps a pending code and a title in both languages until answerSwitch settles it.
 */
#include "ui/nodes/nodes_view.h"

#include "l10n/app_text.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/node_order_controller.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/smart_select_holder.h"
#include "ui/nodes/country_code.h"
#include "ui/nodes/node_catalogue_model.h"
#include "ui/nodes/node_filter_model.h"

#include <QPointer>

namespace {
// The code that stands for smart select rather than a region.
const QString smartCode = QStringLiteral("AUTO");
}

NodesView::NodesView(Providers *providers, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _catalogue(new NodeCatalogueModel(providers->appTextProvider()->state(), this))
    , _filter(new NodeFilterModel(_catalogue, this))
{
    NodesNotifier *nodes = providers->nodesProvider();
    SelectedNodeController *selected = providers->selectedNodeCodeProvider();
    AppTextHolder *text = providers->appTextProvider();
    NodeOrderController *order = providers->nodeOrderProvider();
    // Marks, stars and order are set while the catalogue is still empty, so the nodes that follow
    // are searched and ordered once, with everything already in place.
    _catalogue->setSelectedCode(selected->state());
    _catalogue->setFavourites(order->favourites());
    _filter->setSort(order->sort());
    _catalogue->setNodes(nodes->nodes());
    connect(order, &NodeOrderController::favouritesChanged, this,
            [this, order] { _catalogue->setFavourites(order->favourites()); });
    // The filter is sorted first, so byLatency already reads the new order when its signal goes
    // out.
    connect(order, &NodeOrderController::sortChanged, this, [this, order] {
        _filter->setSort(order->sort());
        emit byLatencyChanged();
    });
    connect(nodes, &NodesNotifier::changed, this, [this, nodes] {
        _catalogue->setNodes(nodes->nodes());
        _updateEmptyNote();
    });
    connect(selected, &SelectedNodeController::changed, this,
            [this, selected] { _catalogue->setSelectedCode(selected->state()); });
    // Names, the empty note and the pending title all depend on the language; the title signal
    // goes out only while a question is open.
    connect(text, &AppTextHolder::changed, this, [this, text] {
        _catalogue->setText(text->state());
        _updateEmptyNote();
        if (confirming())
            emit confirmTitleChanged();
    });
    connect(providers->isSmartSelectProvider(), &SmartSelectHolder::changed, this,
            &NodesView::smartSelectChanged);

    connect(nodes, &NodesNotifier::fetchFailedChanged, this, &NodesView::_updateEmptyNote);
    // Only insertions, removals and resets change how many rows show; moves and layout changes
    // keep the count, so they need no check.
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(_filter, rowsMoved, this, &NodesView::_updateEmptyNote);
    connect(_filter, &QAbstractItemModel::modelReset, this, &NodesView::_updateEmptyNote);
    _updateEmptyNote();

    // The timer calls the provider directly, so its refreshes do not set refreshing and are not
    // turned away while the page's own refresh runs.
    _timer.setInterval(providers->platform().timing.pageRefresh);
    connect(&_timer, &QTimer::timeout, this, [this] { _providers->nodesProvider()->refresh(); });
}

NodesView::~NodesView() = default;

QString NodesView::query() const
{
    return _filter->query();
}

void NodesView::setQuery(const QString &query)
{
    if (query == _filter->query())
        return;
    // The note is worked out here too because the no-match note quotes the query: going from "ab"
    // to "abc" with no rows before or after changes no row count.
    _filter->setQuery(query);
    emit queryChanged();
    _updateEmptyNote();
}

bool NodesView::smartSelect() const
{
    return _providers->isSmartSelectProvider()->state();
}

void NodesView::open()
{
    // Only the first of several open pages starts the timer and refreshes.
    if (++_openPages > 1)
        return;
    _timer.start();
    refresh();
}

void NodesView::close()
{
    // A close with no page open is ignored, so the count never drops below zero. Only the last
    // close stops the timer, empties the search and drops any pending question.
    if (_openPages == 0 || --_openPages > 0)
        return;
    _timer.stop();
    setQuery({});
    _setPending({}, {});
}

void NodesView::refresh()
{
    if (_refreshing)
        return;
    // The task is not kept; _refreshing, set at its start, turns away further calls until it ends.
    _refresh();
}

QCoro::Task<> NodesView::_refresh()
{
    _setRefreshing(true);
    // The view can be destroyed while the refresh is awaited, and the guard keeps the flag from
    // being written after that.
    QPointer<NodesView> self(this);
    co_await _providers->nodesProvider()->refresh();
    if (self)
        self->_setRefreshing(false);
}

void NodesView::_updateEmptyNote()
{
    const AsyncValue<QList<Node>> &state = _providers->nodesProvider()->state();
    const AppText &text = _providers->appTextProvider()->state();
    QString note;
    bool failed = false;
    // Example: a refresh that fails after nodes were loaded leaves rows in the catalogue, so a
    // search with no match still gets the no-match note rather than the failure.
    if (_filter->rowCount() > 0 || (state.isLoading() && !state.value())) {
        // Rows show, or the first load is still on its way.
    } else if (_catalogue->rowCount() > 0) {
        note = text.pick(QStringLiteral("没有与「") + _filter->query().trimmed() +
                             QStringLiteral("」匹配的节点。"),
                         QStringLiteral("No server matches \u201C") + _filter->query().trimmed() +
                             QStringLiteral("\u201D."));
    } else if (_providers->nodesProvider()->fetchFailed()) {
        failed = true;
        note = text.pick(QStringLiteral("节点列表没能加载。请检查网络后重试。"),
                         QStringLiteral("The server list could not be loaded. Check your "
                                        "connection and try again."));
    } else {
        note = text.pick(QStringLiteral("你的账户目前没有可用的节点。"),
                         QStringLiteral("No servers are available to your account right now."));
    }
    // Both values are compared, so the signal goes out only when something the page shows has
    // changed.
    if (note == _emptyNote && failed == _failed)
        return;
    _emptyNote = note;
    _failed = failed;
    emit emptyNoteChanged();
}

void NodesView::_setRefreshing(bool refreshing)
{
    if (refreshing == _refreshing)
        return;
    _refreshing = refreshing;
    emit refreshingChanged();
}

void NodesView::chooseNode(int row)
{
    if (row < 0 || row >= _filter->rowCount())
        return;
    // The row belongs to the searched list, so it is mapped to its catalogue row first.
    const int source = _filter->sourceRow(row);
    const Node &node = _catalogue->node(source);
    if (node.isDown())
        return;
    _onSelect(node.region, {node.nameZh, node.nameEn});
}

bool NodesView::byLatency() const
{
    return _filter->sort() == NodeSort::latency;
}

void NodesView::setByLatency(bool byLatency)
{
    // Only the preference is written; the new sort reaches the filter through sortChanged.
    _providers->nodeOrderProvider()->setSort(byLatency ? NodeSort::latency : NodeSort::catalogue);
}

void NodesView::setFavourite(int row, bool favourite)
{
    if (row < 0 || row >= _filter->rowCount())
        return;
    // The id is read here; the row moves to its group only once the favourites signal reaches the
    // catalogue.
    const QString id = _catalogue->node(_filter->sourceRow(row)).id;
    _providers->nodeOrderProvider()->setFavourite(id, favourite);
}

void NodesView::chooseSmart()
{
    _onSelect(smartCode, TextPair::of(&AppText::smartSelect));
}

void NodesView::_onSelect(const QString &code, const TextPair &name)
{
    // With the connection off there is nothing to interrupt, so the choice applies at once.
    if (_providers->connectionProvider()->state().phase == VpnPhase::off) {
        _pick(code);
        return;
    }
    // Both languages are kept, so confirmTitle follows a language change while the question is
    // open.
    _setPending(code, {QStringLiteral("切换到「") + name.zh + QStringLiteral("」?"),
                       QStringLiteral("Switch to ") + name.en + QStringLiteral("?")});
}

QString NodesView::confirmTitle() const
{
    return _confirmTitle.in(_providers->appTextProvider()->state().lang());
}

void NodesView::answerSwitch(bool confirmed)
{
    // The code is copied before _setPending clears it; an answer with no pending question does
    // nothing.
    const QString code = _pendingCode;
    _setPending({}, {});
    if (confirmed && !code.isEmpty())
        _pick(code);
}

void NodesView::_pick(const QString &code)
{
    // The selection is stored before the connection provider is told that the node changed.
    _providers->selectedNodeCodeProvider()->select(code);
    _providers->connectionProvider()->onNodeChanged();
    emit picked();
}

void NodesView::_setPending(const QString &code, const TextPair &title)
{
    if (code == _pendingCode && title == _confirmTitle)
        return;
    // confirmingChanged follows only a flip between asking and not asking; the title signal
    // follows any change.
    const bool wasConfirming = confirming();
    _pendingCode = code;
    _confirmTitle = title;
    if (confirming() != wasConfirming)
        emit confirmingChanged();
    emit confirmTitleChanged();
}

QString NodesView::flagSource(const QString &region, int size) const
{
    return CountryCode::flagSource(region, size);
}
