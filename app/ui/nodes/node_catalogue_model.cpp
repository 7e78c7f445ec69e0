/*
 * Lists nodes for QML with a name in the current language, latency, a flag, and marks for the
 * selected region and favourites. setNodes keeps rows keyed by id and replaces only the one
 * differing stretch, using remove and insert signals; rows that kept their id but changed are
 * reported through dataChanged runs. A lowercase search text per node is kept in step with _nodes,
 * row for row. Selection, favourites and language changes each report only the rows and roles they
 * affect.
 */
#include "ui/nodes/node_catalogue_model.h"

#include "l10n/app_text.h"
#include "ui/nodes/country_code.h"
#include "ui/nodes/list_splice.h"
#include "ui/nodes/signal_bars.h"

namespace {

const QString smartCode = QStringLiteral("AUTO");
constexpr int tileFlagSize = 38;

QString searchTextOf(const Node &node)
{
    // Both names and the region, lowercased, so a search can match any of them.
    return (node.nameZh + node.nameEn + node.region).toLower();
}

QList<QString> idsOf(const QList<Node> &nodes)
{
    QList<QString> ids;
    ids.reserve(nodes.size());
    for (const Node &node : nodes)
        ids.append(node.id);
    return ids;
}

} // namespace

NodeCatalogueModel::NodeCatalogueModel(const AppText &text, QObject *parent)
    : QAbstractListModel(parent)
    , _text(&text)
{
}

int NodeCatalogueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_nodes.size());
}

QString NodeCatalogueModel::name(int row) const
{
    const Node &node = _nodes.at(row);
    return _text->lang() == AppLang::zh ? node.nameZh : node.nameEn;
}

bool NodeCatalogueModel::_marked(const Node &node) const
{
    // The "AUTO" selection marks no row, and a down node is never marked, even in the selected
    // region.
    return _selectedCode != smartCode && !node.isDown() && node.region == _selectedCode;
}

QVariant NodeCatalogueModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Node &node = _nodes.at(index.row());
    switch (role) {
    case IdRole:
        return node.id;
    case RegionRole:
        return node.region;
    case NameRole:
        return name(index.row());
    case SubtitleRole:
        // The subtitle is the English name whatever the language.
        return node.nameEn;
    case PingLabelRole:
        return node.pingLabel();
    case BarsRole:
        return SignalBars::lit(node.pingMs);
    case DownRole:
        return node.isDown();
    case SelectedRole:
        return _marked(node);
    case FlagRole:
        return CountryCode::flagSource(node.region, tileFlagSize);
    case AccessibleNameRole:
        // Joins the name with "Unavailable" for a down node or with its ping label otherwise, in
        // the current language.
        return name(index.row()) + QStringLiteral(", ") +
               (node.isDown() ? _text->pick(QStringLiteral("不可用"), QStringLiteral("Unavailable"))
                              : node.pingLabel());
    case FavouriteRole:
        return _favourites.contains(node.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> NodeCatalogueModel::roleNames() const
{
    return {{IdRole, "nodeId"},           {RegionRole, "region"},
            {NameRole, "name"},           {SubtitleRole, "subtitle"},
            {PingLabelRole, "pingLabel"}, {BarsRole, "bars"},
            {DownRole, "isDown"},         {SelectedRole, "selected"},
            {FlagRole, "flag"},           {AccessibleNameRole, "accessibleName"},
            {FavouriteRole, "favourite"}};
}

void NodeCatalogueModel::setNodes(const QList<Node> &nodes)
{
    // Ids [a, b, c, d] becoming [a, x, d] give head 1 and tail 1: rows 1..2 (b, c) are removed and
    // x is inserted at row 1.
    const ListSplice splice = spliceBetween(idsOf(_nodes), idsOf(nodes));
    if (splice.removed > 0) {
        beginRemoveRows({}, int(splice.first), int(splice.first + splice.removed - 1));
        // _searchTexts is cut with _nodes so that row i in both still describes the same node.
        _nodes.remove(splice.first, splice.removed);
        _searchTexts.remove(splice.first, splice.removed);
        endRemoveRows();
    }
    if (splice.inserted > 0) {
        beginInsertRows({}, int(splice.first), int(splice.first + splice.inserted - 1));
        const QList<Node> added = nodes.sliced(splice.first, splice.inserted);
        QList<QString> addedTexts;
        addedTexts.reserve(added.size());
        for (const Node &node : added)
            addedTexts.append(searchTextOf(node));
        // After this, _nodes holds the new ids in the new order, so the loop below can compare it
        // with nodes index by index.
        _nodes = _nodes.first(splice.first) + added + _nodes.sliced(splice.first);
        _searchTexts =
            _searchTexts.first(splice.first) + addedTexts + _searchTexts.sliced(splice.first);
        endInsertRows();
    }
    // The rows around the stretch kept their ids; report those whose content
    // moved on. Most changes are new latencies, which leave the names (and
    // so what a search matches) alone: those are reported by role, so that
    // nobody searches the catalogue again for them.
    QList<int> renamed;
    QList<int> measured;
    for (qsizetype row = 0; row < _nodes.size(); ++row) {
        // Inserted rows were copied from nodes and compare equal, so only the surrounding rows can
        // differ here.
        if (_nodes.at(row) == nodes.at(row))
            continue;
        // A new name or region refreshes the search text and is reported with an empty role list,
        // meaning every role. Any other change is reported only for the latency-related roles.
        if (_nodes.at(row).nameZh != nodes.at(row).nameZh ||
            _nodes.at(row).nameEn != nodes.at(row).nameEn ||
            _nodes.at(row).region != nodes.at(row).region) {
            _searchTexts[row] = searchTextOf(nodes.at(row));
            renamed.append(int(row));
        } else {
            measured.append(int(row));
        }
        _nodes[row] = nodes.at(row);
    }
    _emitRuns(renamed, {});
    _emitRuns(measured, {PingLabelRole, BarsRole, DownRole, SelectedRole, AccessibleNameRole});
}

void NodeCatalogueModel::setSelectedCode(const QString &code)
{
    if (code == _selectedCode)
        return;
    // Marks are compared before and after, because a new code can unmark rows of the old region
    // and mark rows of the new one.
    QList<bool> before;
    before.reserve(_nodes.size());
    for (const Node &node : std::as_const(_nodes))
        before.append(_marked(node));
    _selectedCode = code;
    QList<int> changed;
    for (qsizetype row = 0; row < _nodes.size(); ++row) {
        if (_marked(_nodes.at(row)) != before.at(row))
            changed.append(int(row));
    }
    _emitRuns(changed, {SelectedRole});
}

void NodeCatalogueModel::setFavourites(const QSet<QString> &ids)
{
    if (ids == _favourites)
        return;
    QList<int> changed;
    for (qsizetype row = 0; row < _nodes.size(); ++row) {
        const QString &id = _nodes.at(row).id;
        // Only rows whose membership differs between the old and the new set are reported.
        if (ids.contains(id) != _favourites.contains(id))
            changed.append(int(row));
    }
    _favourites = ids;
    _emitRuns(changed, {FavouriteRole});
}

void NodeCatalogueModel::setText(const AppText &text)
{
    // Compared by address, so a language change inside the same AppText object is not reported
    // here.
    if (&text == _text)
        return;
    _text = &text;
    // Only the two roles that read the language are reported, across every row.
    if (!_nodes.isEmpty())
        emit dataChanged(index(0), index(int(_nodes.size()) - 1), {NameRole, AccessibleNameRole});
}

void NodeCatalogueModel::_emitRuns(const QList<int> &rows, const QList<int> &roles)
{
    // Consecutive rows merge into one signal: rows [2, 3, 4, 7] give dataChanged(2..4) and
    // dataChanged(7..7).
    forEachRun(rows,
               [&](int first, int last) { emit dataChanged(index(first), index(last), roles); });
}
