/*
 * Gallery scenes for the nodes page, each one a coroutine that sets up what the fake backend will
 * answer and then drives the app until the wanted state shows. Most scenes go through openNodes,
 * which signs in, opens the servers destination and waits for a given row count and an ended
 * refresh. The catalogue's answer is set with w.backend.answer before launch, so the first request
 * already gets it. manyNodes builds the synthetic catalogue that replaces the sample one.
 */
#include "fake_backend.h"
#include "scene.h"
#include "scene_world.h"
#include "state/app_providers.h"
#include "state/connection_provider.h"
#include "state/selected_node_controller.h"
#include "ui/connect/connection_view.h"
#include "ui/nodes/node_catalogue_model.h"
#include "ui/nodes/node_filter_model.h"
#include "ui/nodes/nodes_view.h"
#include "ui/shell/nav_controller.h"
#include "ui/view_providers.h"

#include <QJsonArray>

using namespace std::chrono_literals;

// The nodes page: the sample catalogue, favourites over an order by latency,
// a search, a chosen node, nodes whose latency could not be measured, a
// starred node out of service, a catalogue still on its way, an empty or
// failed one, and ten thousand nodes.
namespace {

// Reads the view through w.views() on every call, so lambdas passed to w.until see the current
// object each time they are checked.
NodesView *nodes(SceneWorld &w)
{
    return w.views()->nodes();
}

// Runs the launch, opens the page and then waits twice. The row count alone can be reached while a
// refresh is still running, and for rows 0 it can hold before any reply arrives. Waiting for
// refreshing() to turn false as well leaves the scene on a settled page.
QCoro::Task<> openNodes(SceneWorld &w, int rows)
{
    co_await w.launch(SceneWorld::Start::signedIn);
    w.views()->nav()->open(QStringLiteral("servers"));
    co_await w.until([&] { return nodes(w)->model()->rowCount() == rows; },
                     QStringLiteral("%1 nodes listed").arg(rows));
    co_await w.until([&] { return !nodes(w)->refreshing(); }, QStringLiteral("refresh done"));
}

QJsonObject manyNodes(int count, quint16 port)
{
    // Each row holds the region code, the Chinese name and the English name, in that order, which
    // matches the index use below.
    static const char *const places[][3] = {
        {"JP", "东京", "Tokyo"},     {"US", "洛杉矶", "Los Angeles"}, {"SG", "新加坡", "Singapore"},
        {"HK", "香港", "Hong Kong"}, {"DE", "法兰克福", "Frankfurt"}, {"GB", "伦敦", "London"},
        {"KR", "首尔", "Seoul"},     {"FR", "巴黎", "Paris"}};
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        const auto &place = places[i % 8];
        list.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("n-%1").arg(i)},
            {QStringLiteral("region"), QString::fromUtf8(place[0])},
            {QStringLiteral("name_zh"), QString::fromUtf8(place[1]) + QString::number(i + 1)},
            {QStringLiteral("name_en"),
             QString::fromUtf8(place[2]) + QLatin1Char(' ') + QString::number(i + 1)},
            {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("port"), port},
            {QStringLiteral("status"),
             i % 13 == 5 ? QStringLiteral("maintenance") : QStringLiteral("up")}});
    }
    return {{QStringLiteral("nodes"), list}};
}

const SceneList scenes{
    {QStringLiteral("nodes"), [](SceneWorld &w) -> QCoro::Task<> { co_await openNodes(w, 8); }},
    {QStringLiteral("nodes-switch-confirm"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openNodes(w, 8);
         // While a connection is being made, another node asks first.
         w.providers()->connectionProvider()->toggle();
         // The choice is made while the toggle's connection is under way, so the view asks before
         // switching rather than switching at once.
         nodes(w)->chooseNode(1);
         co_await w.until([&] { return nodes(w)->confirming(); }, QStringLiteral("the question"));
     }},
    {QStringLiteral("nodes-selected"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openNodes(w, 8);
         // The selection is given as a region code, not as a node id. The scene ends right after
         // it, with no wait of its own.
         w.providers()->selectedNodeCodeProvider()->select(QStringLiteral("JP"));
     }},
    {QStringLiteral("nodes-favourites-by-latency"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openNodes(w, 8);
         nodes(w)->setByLatency(true);
         // The two slowest rows get a star and lead the list.
         nodes(w)->setFavourite(7, true);
         nodes(w)->setFavourite(7, true);
         co_await w.until(
             [&] {
                 return nodes(w)
                     ->model()
                     ->index(1)
                     .data(NodeCatalogueModel::FavouriteRole)
                     .toBool();
             },
             QStringLiteral("two favourites on top"));
     }},
    {QStringLiteral("nodes-search"),
     [](SceneWorld &w) -> QCoro::Task<> {
         co_await openNodes(w, 8);
         // rowCount here is the count of the filtered model, so it drops from 8 to the rows whose
         // text matches the query.
         nodes(w)->setQuery(QStringLiteral("s"));
         co_await w.until([&] { return nodes(w)->model()->rowCount() == 3; },
                          QStringLiteral("three nodes match"));
     }},
    {QStringLiteral("nodes-unmeasured"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // Nothing listens on the discard port: every probe fails.
         w.backend.answer("GET", QStringLiteral("/v1/nodes"),
                          FakeAnswer::json(200, manyNodes(8, 9)));
         co_await openNodes(w, 8);
     }},
    {QStringLiteral("nodes-down-favourite"),
     [](SceneWorld &w) -> QCoro::Task<> {
         w.backend.answer("GET", QStringLiteral("/v1/nodes"),
                          FakeAnswer::json(200, manyNodes(8, 9)));
         co_await openNodes(w, 8);
         // A node out of service keeps its star and leads the list, still dimmed.
         nodes(w)->setFavourite(5, true);
         co_await w.until(
             [&] {
                 // Only the top row is checked. It has to carry both the favourite role and the
                 // down role at once.
                 const QModelIndex first = nodes(w)->model()->index(0);
                 return first.data(NodeCatalogueModel::FavouriteRole).toBool() &&
                        first.data(NodeCatalogueModel::DownRole).toBool();
             },
             QStringLiteral("the starred node out of service on top"));
     }},
    {QStringLiteral("connect-unmeasured"),
     [](SceneWorld &w) -> QCoro::Task<> {
         w.backend.answer("GET", QStringLiteral("/v1/nodes"),
                          FakeAnswer::json(200, manyNodes(8, 9)));
         co_await w.launch(SceneWorld::Start::signedIn);
         co_await w.untilShown(QStringLiteral("点击连接"));
         co_await w.until([&] { return w.views()->connection()->region().size() == 2; },
                          QStringLiteral("the catalogue"));
     }},
    {QStringLiteral("nodes-loading"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // The 60-second delay keeps the reply pending for the whole scene, so the refresh never
         // finishes.
         FakeAnswer slow = FakeAnswer::json(200, manyNodes(8, 9));
         slow.delay = 60s;
         w.backend.answer("GET", QStringLiteral("/v1/nodes"), slow);
         // This scene does not use openNodes, because it would wait for rows and an ended refresh
         // that the delay holds back.
         co_await w.launch(SceneWorld::Start::signedIn);
         w.views()->nav()->open(QStringLiteral("servers"));
         co_await w.until([&] { return nodes(w)->refreshing(); }, QStringLiteral("refreshing"));
     }},
    {QStringLiteral("nodes-empty"),
     [](SceneWorld &w) -> QCoro::Task<> {
         w.backend.answer("GET", QStringLiteral("/v1/nodes"),
                          FakeAnswer::json(200, {{QStringLiteral("nodes"), QJsonArray{}}}));
         co_await openNodes(w, 0);
     }},
    {QStringLiteral("nodes-error"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // A 500 status with an empty body. The page then ends its refresh with no rows, which is
         // why openNodes is given 0.
         w.backend.answer("GET", QStringLiteral("/v1/nodes"), FakeAnswer::json(500, {}));
         co_await openNodes(w, 0);
     }},
    {QStringLiteral("nodes-10000"),
     [](SceneWorld &w) -> QCoro::Task<> {
         // Port 0 is used for this large list. The scene waits until all 10000 rows are in the
         // model.
         w.backend.answer("GET", QStringLiteral("/v1/nodes"),
                          FakeAnswer::json(200, manyNodes(10000, 0)));
         co_await openNodes(w, 10000);
     }},
};

} // namespace
