/*
 * Benchmarks pages of the app in the software renderer. Session builds the app over a FakeBackend
 * serving a generated catalogue and a month of usage, loads a bench QML window and lets it settle.
 * timeToFrame and scrollSteadily time interactions to swapped frames. runAll times typing and
 * scrolling in one session, then spawns this program for resident memory and page openings, which
 * need fresh processes; runOrder times starring and reordering. main picks the mode from the
 * arguments.
 */
#include "fake_backend.h"
#include "frame_timing.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_storage.h"
#include "page_opening.h"
#include "platform/channels/channel_messenger.h"
#include "recording_login_item.h"
#include "startup/qml_modules.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/nodes_provider.h"
#include "ui/nodes/node_filter_model.h"
#include "ui/nodes/nodes_view.h"
#include "ui/view_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QKeyEvent>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

// Frames of the nodes and statistics pages in the software renderer:
//   velquin-bench-pages            runs the whole set, memory and openings in children
//   velquin-bench-pages --rss N    prints the resident memory with N nodes shown
//   velquin-bench-pages --open P   opens page P of the home shell, first and later
//   velquin-bench-pages --order    a star and a change of order on the nodes page
// See bench/README.md.
namespace {

using Samples = std::vector<double>;

// Rounds to the nearest index and clamps at the end: with 100 samples, p 0.99 gives 98.01 + 0.5,
// so index 98; p 1.0 gives the maximum.
double percentile(Samples samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5));
    return samples.at(at);
}

// Cycles through the 12 cities; the index in each name keeps names unique, and every seventeenth
// node, node-0 included, is under maintenance.
QJsonObject catalogue(int count)
{
    static const char *const cities[][3] = {
        {"JP", "东京", "Tokyo"},           {"US", "洛杉矶", "Los Angeles"},
        {"SG", "新加坡", "Singapore"},     {"HK", "香港", "Hong Kong"},
        {"DE", "法兰克福", "Frankfurt"},   {"GB", "伦敦", "London"},
        {"KR", "首尔", "Seoul"},           {"FR", "巴黎", "Paris"},
        {"NL", "阿姆斯特丹", "Amsterdam"}, {"CA", "多伦多", "Toronto"},
        {"AU", "悉尼", "Sydney"},          {"TW", "台北", "Taipei"}};
    QJsonArray nodes;
    for (int i = 0; i < count; ++i) {
        const auto &city = cities[i % 12];
        nodes.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("node-%1").arg(i)},
            {QStringLiteral("region"), QString::fromUtf8(city[0])},
            {QStringLiteral("name_zh"), QString::fromUtf8(city[1]) + QString::number(i)},
            {QStringLiteral("name_en"),
             QString::fromUtf8(city[2]) + QLatin1Char(' ') + QString::number(i)},
            {QStringLiteral("status"),
             i % 17 == 0 ? QStringLiteral("maintenance") : QStringLiteral("up")}});
    }
    return {{QStringLiteral("nodes"), nodes}};
}

// This run's app over a backend that serves `nodes` nodes and a month of usage.
struct Session {
    FakeBackend backend;
    InMemorySecureStorage storage;
    InMemoryPreferences preferences;
    RecordingLoginItem loginItem;
    ChannelMessenger messenger;
    std::unique_ptr<Providers> providers;
    std::unique_ptr<ViewProviders> views;
    QQmlApplicationEngine engine;
    QQuickWindow *window = nullptr;

    explicit Session(int nodes)
    {
        // Each route is answered before the providers exist, so their first requests find an
        // answer.
        backend.answer("GET", QStringLiteral("/v1/nodes"), FakeAnswer::json(200, catalogue(nodes)));
        QJsonArray points;
        for (int day = 1; day <= 30; ++day)
            points.append(
                QJsonObject{{QStringLiteral("date"), QStringLiteral("2024-11-%1").arg(day)},
                            {QStringLiteral("bytes_down"), day * 123456789.0},
                            {QStringLiteral("bytes_up"), day * 12345678.0},
                            {QStringLiteral("minutes_used"), day * 7}});
        backend.answer("GET", QStringLiteral("/v1/usage"),
                       FakeAnswer::json(200, {{QStringLiteral("points"), points}}));
        backend.answer("GET", QStringLiteral("/v1/me"), FakeAnswer::json(200, {}));
        backend.answer("GET", QStringLiteral("/v1/me/devices"),
                       FakeAnswer::json(200, {{QStringLiteral("devices"), QJsonArray{}}}));
        QEventLoop wait;
        // Both tokens are in storage before the providers are made, so they are present from the
        // providers' start.
        storage.write(QStringLiteral("velquin_access_token"), QStringLiteral("a"));
        storage.write(QStringLiteral("velquin_refresh_token"), QStringLiteral("r"));
        Platform platform;
        platform.secureStorage = &storage;
        platform.preferences = &preferences;
        platform.loginItem = &loginItem;
        platform.messenger = &messenger;
        platform.apiBaseUrl = QUrl(backend.baseUrl());
        platform.packageVersion = QStringLiteral("1.0.0");
        platform.hostName = QStringLiteral("bench");
        providers = std::make_unique<Providers>(platform);
        views = std::make_unique<ViewProviders>(providers.get());
        // Waits up to 20 s for the nodes provider to hold exactly the requested count; otherwise
        // the constructor throws.
        if (!QTest::qWaitFor([&] { return providers->nodesProvider()->nodes().size() == nodes; },
                             20000))
            throw std::runtime_error("the catalogue did not load");

        linkQmlModules();
        engine.addImportPath(QStringLiteral("qrc:/"));
        views->attachTo(&engine);
        // `app` must be set before load, as the bench window requires it.
        engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(views.get())}});
        engine.load(QUrl(QStringLiteral("qrc:/VelquinBench/Pages/pages/Pages.qml")));
        window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        window->show();
        window->requestActivate();
        if (!window || !QTest::qWaitForWindowExposed(window))
            throw std::runtime_error("the window did not show");
        settle();
    }

    // Lets pending work and frames pass.
    void settle(int ms = 300) { QTest::qWait(ms); }

    FrameTime timeToFrame(const std::function<void()> &act)
    {
        // A 2 s limit: a frame slower than that is reported as 2000 ms.
        return ::timeToFrame(window, act, 2000);
    }

    // Scrolls view one step right after each frame, as a steady drag does,
    // and yields each frame's interval and the GUI thread's processor time
    // between frames.
    std::pair<Samples, Samples> scrollSteadily(QQuickItem *view, int steps)
    {
        // Only the frame handler steps again, through a zero-delay timer, so each step runs after
        // the handler returns. The first swap only sets the baseline: 600 steps give 601 swaps and
        // 600 intervals; left ends at -1, which ends the wait.
        Samples intervals, cpu;
        QElapsedTimer clock;
        double lastFrame = -1;
        double lastCpu = 0;
        int left = steps;
        auto step = [&] {
            // 37 pixels per step, the same step as the stepwise scroll.
            view->setProperty("contentY", view->property("contentY").toReal() + 37);
            window->update();
        };
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            const double cpuNow = threadCpuMs();
            if (lastFrame >= 0) {
                intervals.push_back(now - lastFrame);
                cpu.push_back(cpuNow - lastCpu);
            }
            lastFrame = now;
            lastCpu = cpuNow;
            if (left-- > 0)
                QTimer::singleShot(0, window, step);
        });
        clock.start();
        step();
        // Allows 100 ms per step before counting the scroll as stalled.
        if (!QTest::qWaitFor([&] { return left < 0; }, steps * 100))
            throw std::runtime_error("the steady scroll stalled");
        QObject::disconnect(connection);
        return {intervals, cpu};
    }

    // The page is chosen through the window's `page` property.
    void show(const QString &page) { window->setProperty("page", page); }

    template<typename T>
    T *find(const char *name) const
    {
        // Looks up by objectName anywhere under the window.
        return window->findChild<T *>(QString::fromLatin1(name));
    }
};

// VmRSS is in kB: "VmRSS:   12345 kB" becomes "12345 kB" after the label, and the first word gives
// 12345. Returns -1 when the file or the line is missing.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void typeKey(QQuickWindow *window, Qt::Key key, const QString &text)
{
    // Press and release are sent synchronously to the window, which passes them to the focused
    // item.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

void report(const char *what, const Samples &samples)
{
    // The 99th percentile and the maximum are taken the same way as the median.
    std::printf("%-34s n=%-4zu median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, samples.size(),
                percentile(samples, 0.5), percentile(samples, 0.99), percentile(samples, 1.0));
}

// Frames that took longer than one and a half periods stand for at least
// one frame that was never shown.
void reportSteady(const char *what, const std::pair<Samples, Samples> &frames, double period)
{
    const auto &[intervals, cpu] = frames;
    // At a 16.67 ms period the threshold is 25 ms; heavy frames are those whose CPU exceeds a
    // whole period.
    const auto dropped = std::count_if(intervals.begin(), intervals.end(),
                                       [&](double ms) { return ms > 1.5 * period; });
    report((std::string(what) + " interval").c_str(), intervals);
    report((std::string(what) + " CPU").c_str(), cpu);
    const auto heavy =
        std::count_if(cpu.begin(), cpu.end(), [&](double ms) { return ms > period; });
    std::printf("%-34s %td of %zu frames late, %td with more than a period of work\n",
                (std::string(what) + " dropped").c_str(), dropped, intervals.size(), heavy);
}

// Runs in a child so that the figure holds only one catalogue size; 1.5 s lets the page build its
// delegates first.
int runRss(int nodes)
{
    Session session(nodes);
    session.show(QStringLiteral("servers"));
    session.settle(1500);
    std::printf("%ld\n", residentKiB());
    return 0;
}

// A star, taking it back, and a change of order, on the grid of 10,000
// nodes that all have a latency: the time to the next frame of each.
int runOrder()
{
    Session session(10000);
    // Period in milliseconds: 60 Hz gives 16.67 ms.
    const double period = 1000.0 / session.window->screen()->refreshRate();
    NodesNotifier *nodes = session.providers->nodesProvider();
    // Spread latencies, so that the latency order moves most rows.
    for (int i = 0; i < 10000; ++i)
        nodes->setLivePing(QStringLiteral("node-%1").arg(i), 20 + (i * 7919) % 300);
    session.show(QStringLiteral("servers"));
    session.settle(800);
    NodesView *view = session.views->nodes();
    Samples starWall, starCpu, starMade, unstarWall, orderWall, orderCpu, orderMade;
    for (int round = 0; round < 20; ++round) {
        // The last row of the list comes to the top, then goes back.
        const int last = view->model()->rowCount() - 1;
        const FrameTime star = session.timeToFrame([&] { view->setFavourite(last, true); });
        starWall.push_back(star.wall);
        starCpu.push_back(star.cpu);
        starMade.push_back(star.made);
        // The star is undone before the order changes, so each round starts from the same rows.
        unstarWall.push_back(session.timeToFrame([&] { view->setFavourite(0, false); }).wall);
        // Both orders are timed each round, ending on the default one, so the next round begins as
        // the first did.
        for (const bool byLatency : {true, false}) {
            const FrameTime order = session.timeToFrame([&] { view->setByLatency(byLatency); });
            orderWall.push_back(order.wall);
            orderCpu.push_back(order.cpu);
            orderMade.push_back(order.made);
        }
    }
    std::printf("software renderer, 920x640, 10,000 nodes with latencies, frame period %.2f ms\n",
                period);
    report("star to frame", starWall);
    report("star CPU", starCpu);
    report("star, the model's share", starMade);
    report("star taken back to frame", unstarWall);
    report("order change to frame", orderWall);
    report("order change CPU", orderCpu);
    report("order change, the model's share", orderMade);
    std::printf("target: each under one frame period\n");
    return 0;
}

int runAll(const QString &self)
{
    Samples keystrokes;
    Samples gridWall, gridCpu, listWall, listCpu;
    std::pair<Samples, Samples> gridSteady, listSteady;
    double period = 0;
    {
        Session session(10000);
        period = 1000.0 / session.window->screen()->refreshRate();
        session.show(QStringLiteral("servers"));
        session.settle(800);
        // The search field takes focus so the synthetic keys reach it.
        auto *field = session.find<QQuickItem>("nodeSearch");
        field->forceActiveFocus();
        const QString words[] = {QStringLiteral("tokyo 1"), QStringLiteral("singapore"),
                                 QStringLiteral("hk"), QStringLiteral("london 99")};
        for (int round = 0; round < 5; ++round) {
            for (const QString &word : words) {
                for (QChar c : word) {
                    // Only spaces, digits and lowercase letters occur in the words: 'k' maps to
                    // Key_A + 10, which is Key_K.
                    const Qt::Key key = c.isSpace() ? Qt::Key_Space
                                        : c.isDigit()
                                            ? Qt::Key(Qt::Key_0 + c.digitValue())
                                            : Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a'));
                    keystrokes.push_back(
                        session.timeToFrame([&] { typeKey(session.window, key, QString(c)); })
                            .wall);
                }
                // One backspace per character empties the field, so each word is typed against the
                // full list.
                for (qsizetype i = 0; i < word.size(); ++i)
                    keystrokes.push_back(
                        session.timeToFrame([&] { typeKey(session.window, Qt::Key_Backspace, {}); })
                            .wall);
            }
        }

        // Each step waits for its own frame before the next, unlike the steady scroll, which steps
        // on every swap.
        auto scrollStepwise = [&](QQuickItem *view, Samples &wall, Samples &cpu) {
            for (int step = 0; step < 600; ++step) {
                const auto frame = session.timeToFrame([&] {
                    view->setProperty("contentY", view->property("contentY").toReal() + 37);
                });
                wall.push_back(frame.wall);
                cpu.push_back(frame.cpu);
            }
        };
        auto *grid = session.find<QQuickItem>("nodeGrid");
        scrollStepwise(grid, gridWall, gridCpu);
        // Back to originY, so the steady scroll covers the same rows as the stepwise one.
        grid->setProperty("contentY", grid->property("originY").toReal());
        session.settle(300);
        gridSteady = session.scrollSteadily(grid, 600);
        // The list is looked up and scrolled only after embedded is turned off and the window has
        // settled.
        session.window->setProperty("embedded", false);
        session.settle(300);
        auto *list = session.find<QQuickItem>("nodeList");
        scrollStepwise(list, listWall, listCpu);
        list->setProperty("contentY", list->property("originY").toReal());
        session.settle(300);
        listSteady = session.scrollSteadily(list, 600);
    }

    // Runs this program with the arguments, waiting up to two minutes, and keeps only the last
    // line of its output.
    auto child = [&](const QStringList &arguments) {
        QProcess process;
        process.start(self, arguments);
        process.waitForFinished(120000);
        return QString::fromLocal8Bit(process.readAllStandardOutput().trimmed().split('\n').last());
    };
    // The difference between 12 and 10,000 nodes shows what the larger catalogue costs in memory.
    const long small = child({QStringLiteral("--rss"), QStringLiteral("12")}).toLong();
    const long large = child({QStringLiteral("--rss"), QStringLiteral("10000")}).toLong();
    QStringList openings;
    for (const char *page :
         {"connect", "servers", "stats", "account", "settings", "contact", "devices"})
        openings.append(child({QStringLiteral("--open"), QString::fromLatin1(page)}));

    std::printf("software renderer, 920x640, 10,000 nodes, frame period %.2f ms\n", period);
    report("keystroke in search to frame", keystrokes);
    report("grid scroll step to frame", gridWall);
    report("grid scroll step CPU", gridCpu);
    report("list scroll step to frame", listWall);
    report("list scroll step CPU", listCpu);
    reportSteady("grid steady scroll", gridSteady, period);
    reportSteady("list steady scroll", listSteady, period);
    std::printf("%-34s 12 nodes %.1f MiB, 10,000 nodes %.1f MiB, difference %.1f MiB\n",
                "resident memory, nodes page", small / 1024.0, large / 1024.0,
                (large - small) / 1024.0);
    std::printf("opening a page from the sidebar (ms): page, first open (of it making the page), "
                "later median, later max\n");
    for (const QString &line : openings)
        std::printf("  %s\n", qPrintable(line));
    std::printf("targets: keystroke median <= 16 and p99 <= 33; scroll frames < 16 and none "
                "late; open <= 50; memory difference <= 20 MiB\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The software renderer is the default; the children inherit the variable.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // Modes need an exact argument count; anything else runs the whole set, with arguments.first()
    // as the path for starting children.
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--rss"))
        return runRss(arguments.at(2).toInt());
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--open"))
        return runPageOpening(arguments.at(2), catalogue(10000));
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--order"))
        return runOrder();
    return runAll(arguments.first());
}
