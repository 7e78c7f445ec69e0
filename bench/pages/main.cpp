#include "fake_backend.h"
#include "in_memory_preferences.h"
#include "in_memory_secure_storage.h"
#include "platform/channels/channel_messenger.h"
#include "qml_modules.h"
#include "recording_login_item.h"
#include "state/app_providers.h"
#include "state/auth_provider.h"
#include "state/nodes_provider.h"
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
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

// Frames of the nodes and statistics pages in the software renderer:
//   velquin-bench-pages            runs the whole set, memory in two children
//   velquin-bench-pages --rss N    prints the resident memory with N nodes shown
// See bench/README.md.
namespace {

using Samples = std::vector<double>;

double percentile(Samples samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto at = std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5));
    return samples.at(at);
}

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
        if (!QTest::qWaitFor([&] { return providers->nodesProvider()->nodes().size() == nodes; },
                             20000))
            throw std::runtime_error("the catalogue did not load");

        linkQmlModules();
        engine.addImportPath(QStringLiteral("qrc:/"));
        views->attachTo(&engine);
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

    // How long from act() to the end of the next frame, in milliseconds.
    double timeToFrame(const std::function<void()> &act)
    {
        bool swapped = false;
        const auto connection =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
        QElapsedTimer timer;
        timer.start();
        act();
        window->update();
        const bool framed = QTest::qWaitFor([&] { return swapped; }, 2000);
        const double ms = framed ? double(timer.nsecsElapsed()) / 1e6 : 2000;
        QObject::disconnect(connection);
        return ms;
    }

    void show(const QString &page) { window->setProperty("page", page); }

    template<typename T>
    T *find(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
};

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
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QCoreApplication::sendEvent(window, &release);
}

void report(const char *what, const Samples &samples)
{
    std::printf("%-34s n=%-4zu median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, samples.size(),
                percentile(samples, 0.5), percentile(samples, 0.99), percentile(samples, 1.0));
}

int runRss(int nodes)
{
    Session session(nodes);
    session.show(QStringLiteral("servers"));
    session.settle(1500);
    std::printf("%ld\n", residentKiB());
    return 0;
}

int runAll(const QString &self)
{
    Samples keystrokes, scrolling, listScrolling, openServers, openStats;
    {
        Session session(10000);
        // Opening each page from nothing, as a sidebar press does.
        for (int round = 0; round < 15; ++round) {
            openServers.push_back(
                session.timeToFrame([&] { session.show(QStringLiteral("servers")); }));
            session.settle(100);
            session.show(QString());
            session.settle(50);
            openStats.push_back(
                session.timeToFrame([&] { session.show(QStringLiteral("stats")); }));
            session.settle(100);
            session.show(QString());
            session.settle(50);
        }

        session.show(QStringLiteral("servers"));
        session.settle(800);
        auto *field = session.find<QQuickItem>("nodeSearch");
        field->forceActiveFocus();
        const QString words[] = {QStringLiteral("tokyo 1"), QStringLiteral("singapore"),
                                 QStringLiteral("hk"), QStringLiteral("london 99")};
        for (int round = 0; round < 5; ++round) {
            for (const QString &word : words) {
                for (QChar c : word) {
                    const Qt::Key key = c.isSpace() ? Qt::Key_Space
                                        : c.isDigit()
                                            ? Qt::Key(Qt::Key_0 + c.digitValue())
                                            : Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a'));
                    keystrokes.push_back(
                        session.timeToFrame([&] { typeKey(session.window, key, QString(c)); }));
                }
                for (qsizetype i = 0; i < word.size(); ++i)
                    keystrokes.push_back(session.timeToFrame(
                        [&] { typeKey(session.window, Qt::Key_Backspace, {}); }));
            }
        }

        auto *grid = session.find<QQuickItem>("nodeGrid");
        for (int step = 0; step < 600; ++step) {
            scrolling.push_back(session.timeToFrame(
                [&] { grid->setProperty("contentY", grid->property("contentY").toReal() + 37); }));
        }
        session.window->setProperty("embedded", false);
        session.settle(300);
        auto *list = session.find<QQuickItem>("nodeList");
        for (int step = 0; step < 600; ++step) {
            listScrolling.push_back(session.timeToFrame(
                [&] { list->setProperty("contentY", list->property("contentY").toReal() + 37); }));
        }
    }

    auto rssWith = [&](int nodes) {
        QProcess child;
        child.start(self, {QStringLiteral("--rss"), QString::number(nodes)});
        child.waitForFinished(120000);
        return child.readAllStandardOutput().trimmed().split('\n').last().toLong();
    };
    const long small = rssWith(12);
    const long large = rssWith(10000);

    std::printf("software renderer, 920x640, 10,000 nodes\n");
    report("keystroke in search to frame", keystrokes);
    report("grid scroll step to frame", scrolling);
    report("list scroll step to frame", listScrolling);
    report("open nodes page to first frame", openServers);
    report("open stats page to first frame", openStats);
    std::printf("%-34s 12 nodes %.1f MiB, 10,000 nodes %.1f MiB, difference %.1f MiB\n",
                "resident memory, nodes page", small / 1024.0, large / 1024.0,
                (large - small) / 1024.0);
    std::printf("targets: keystroke median <= 16 and p99 <= 33; scroll < 16; open <= 50; "
                "memory difference <= 20 MiB\n");
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--rss"))
        return runRss(arguments.at(2).toInt());
    return runAll(arguments.first());
}
