#include "ui/nodes/nodes_view.h"

#include "l10n/app_text.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/nodes_provider.h"
#include "state/selected_node_controller.h"
#include "state/smart_select_holder.h"
#include "ui/nodes/country_code.h"
#include "ui/nodes/node_catalogue_model.h"
#include "ui/nodes/node_filter_model.h"

#include <QPointer>

namespace {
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
    _catalogue->setSelectedCode(selected->state());
    _catalogue->setNodes(nodes->nodes());
    connect(nodes, &NodesNotifier::changed, this,
            [this, nodes] { _catalogue->setNodes(nodes->nodes()); });
    connect(selected, &SelectedNodeController::changed, this,
            [this, selected] { _catalogue->setSelectedCode(selected->state()); });
    connect(text, &AppTextHolder::changed, this,
            [this, text] { _catalogue->setText(text->state()); });
    connect(providers->isSmartSelectProvider(), &SmartSelectHolder::changed, this,
            &NodesView::smartSelectChanged);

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
    _filter->setQuery(query);
    emit queryChanged();
}

bool NodesView::smartSelect() const
{
    return _providers->isSmartSelectProvider()->state();
}

void NodesView::open()
{
    if (++_openPages > 1)
        return;
    _timer.start();
    refresh();
}

void NodesView::close()
{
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
    _refresh();
}

QCoro::Task<> NodesView::_refresh()
{
    _setRefreshing(true);
    QPointer<NodesView> self(this);
    co_await _providers->nodesProvider()->refresh();
    if (self)
        self->_setRefreshing(false);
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
    const int source = _filter->sourceRow(row);
    const Node &node = _catalogue->node(source);
    if (node.isDown())
        return;
    _onSelect(node.region, _catalogue->name(source));
}

void NodesView::chooseSmart()
{
    _onSelect(smartCode, _providers->appTextProvider()->state().smartSelect());
}

void NodesView::_onSelect(const QString &code, const QString &name)
{
    if (_providers->connectionProvider()->state().phase == VpnPhase::off) {
        _pick(code);
        return;
    }
    const AppText &text = _providers->appTextProvider()->state();
    _setPending(code, text.pick(QStringLiteral("切换到「") + name + QStringLiteral("」?"),
                                QStringLiteral("Switch to ") + name + QStringLiteral("?")));
}

void NodesView::answerSwitch(bool confirmed)
{
    const QString code = _pendingCode;
    _setPending({}, {});
    if (confirmed && !code.isEmpty())
        _pick(code);
}

void NodesView::_pick(const QString &code)
{
    _providers->selectedNodeCodeProvider()->select(code);
    _providers->connectionProvider()->onNodeChanged();
    emit picked();
}

void NodesView::_setPending(const QString &code, const QString &title)
{
    if (code == _pendingCode && title == _confirmTitle)
        return;
    _pendingCode = code;
    _confirmTitle = title;
    emit confirmingChanged();
}

QString NodesView::flagSource(const QString &region, int size) const
{
    return CountryCode::flagSource(region, size);
}
