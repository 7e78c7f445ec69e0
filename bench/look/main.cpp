// What the look costs, measured in fresh processes of this program:
//   fonts    registering the bundled fonts
//   cjk      the first frame of a window whose text is Chinese, with the
//            bundled CJK subset and with the system's CJK font alone
//   change   frame times of the animated appearance change over a screenful
//            of controls, with their shadows and with the shadows hidden
// Each figure is the median of the runs; compare within one run only.
#include "platform/channels/channel_messenger.h"
#include "startup/qml_modules.h"
#include "state/app_providers.h"
#include "ui/theme/theme_controller.h"
#include "ui/theme/velquin_fonts.h"
#include "ui/view_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Processor time of every thread of the process, unlike threadCpuMs, so work on other threads
// counts too.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// ru_maxrss is in kilobytes on Linux, so dividing by 1024 gives MiB; it is the peak over the
// process's whole life, which is why each measurement runs in a fresh child.
double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Only its text needs a CJK font, so the first frame shows what loading that font costs.
const char *const cjkScene = R"(
import QtQuick
import Velquin.Controls
Window {
    width: 920; height: 640; visible: true
    Column {
        anchors.centerIn: parent
        VelquinLabel { textStyle: VelquinText.h1; text: "岚蜥" }
        VelquinLabel { text: "未连接 · 轻点连接" }
    }
})";

// Six columns of cards, rows and buttons; the scene needs the `app` property set before it loads.
// Its colours come from Theme, so toggling the theme repaints every control.
const char *const controlsScene = R"(
import QtQuick
import Velquin
import Velquin.Controls
Window {
    id: w
    required property ViewProviders app
    width: 920; height: 640; visible: true
    color: Theme.scheme.bg
    Flow {
        anchors.fill: parent; anchors.margins: 16; spacing: 16
        Repeater {
            model: 6
            Column {
                width: 280; spacing: 16
                ListCard {
                    width: parent.width
                    InfoRow { iconName: "mail"; title: "邮箱"; value: "you@example.com"; trailing: "Pro" }
                    NavRow { iconName: "smartphone"; title: "我的设备" }
                    CustomRow { iconName: "moon"; title: "深色外观"; VelquinSwitch { on: Theme.dark } }
                    NavRow { iconName: "log-out"; title: "退出登录"; destructive: true }
                }
                Row {
                    spacing: 8
                    VelquinButton { text: "连接" }
                    VelquinButton { text: "Outline"; variant: VelquinButton.Variant.Outline }
                }
            }
        }
    }
})";

// Hides every shadow (the only border images of the controls).
void hideShadows(QQuickItem *item)
{
    // inherits() compares class names up the meta-object chain, so subclasses of the border image
    // match too.
    if (item->inherits("QQuickBorderImage"))
        item->setVisible(false);
    // The children are copied before recursing, so the walk does not hold a reference into the
    // item's own list.
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        hideShadows(child);
}

// Prints "first-frame-ms cpu-ms peak-MiB" for one window of Chinese text.
int runCjk(bool subset)
{
    loadVelquinFonts();
    // Removing the substitutions of the three bundled families leaves Chinese glyphs to whatever
    // the system's font fallback finds.
    if (!subset) {
        for (const QString &family :
             {QStringLiteral("Manrope"), QStringLiteral("Sora"), QStringLiteral("JetBrains Mono")})
            QFont::removeSubstitutions(family);
    }
    QElapsedTimer clock;
    // The clock starts after the fonts are loaded, so the figure covers module linking, QML
    // compilation and the first frame only.
    const double cpu0 = cpuMs();
    clock.start();
    linkQmlModules();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(cjkScene);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    // Only the first swap matters: it prints the three figures and exits the event loop with 0,
    // which exec() then returns.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        std::printf("%.2f %.2f %.2f\n", clock.nsecsElapsed() / 1e6, cpuMs() - cpu0, peakMiB());
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}

// Prints the frame times (sync to swap, ms) of one appearance change.
int runChange(bool shadows)
{
    loadVelquinFonts();
    linkQmlModules();
    ChannelMessenger messenger;
    Platform platform;
    platform.messenger = &messenger;
    Providers providers(platform);
    ViewProviders views(&providers);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The views are attached and `app` is set before loading, because the scene requires that
    // property at creation.
    views.attachTo(&engine);
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&views)}});
    engine.loadData(controlsScene);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;
    // Shadows are hidden once, before the toggle, so every measured frame is drawn without them.
    if (!shadows)
        hideShadows(window->contentItem());
    QElapsedTimer frame;
    QList<double> frames;
    bool changing = false;
    // Direct connections run both handlers in the emitting thread at the moment of the signal, so
    // the timer spans synchronisation to swap and is not delayed by a queue.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [&] { frame.start(); },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            // Frames before the toggle are ignored; each later swap adds one interval, so the
            // output holds one number per frame of the change.
            if (changing)
                frames << frame.nsecsElapsed() / 1e6;
        },
        Qt::DirectConnection);
    // The first 500 ms let the window settle; the toggle starts the change, and 260 ms later the
    // collected frames are printed and the process exits.
    QTimer::singleShot(500, [&] {
        changing = true;
        views.theme()->toggle();
        QTimer::singleShot(260, [&] {
            for (double ms : frames)
                std::printf("%.2f ", ms);
            std::printf("\n");
            QCoreApplication::exit(0);
        });
    });
    return QApplication::exec();
}

// Index is floor((size - 1) * p): with 9 values, p 0.5 picks index 4, p 0.9 picks 7 (from 7.2),
// and p 1.0 the last; an empty list gives 0.
double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(qsizetype((values.size() - 1) * p));
}

double median(const QList<double> &values)
{
    return percentile(values, 0.5);
}

// Runs this program with args `runs` times and returns each printed column.
QList<QList<double>> children(const QStringList &args, int runs)
{
    // Column c collects the c-th number of every run, so the list grows to the widest output seen.
    QList<QList<double>> columns;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), args);
        // After 30 s the child's output so far is read anyway; a child that printed nothing still
        // yields one empty field, which adds 0 to column 0.
        child.waitForFinished(30000);
        const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
        for (int c = 0; c < fields.size(); ++c) {
            if (columns.size() <= c)
                columns.resize(c + 1);
            columns[c] << fields.at(c).toDouble();
        }
    }
    return columns;
}

void reportCjk(int runs)
{
    // Subset and system-font children alternate in each iteration, so drift of the machine affects
    // both alike; a missing field reads as 0.
    QList<QList<double>> subset(3), system(3);
    for (int i = 0; i < runs; ++i) {
        const auto a = children({QStringLiteral("cjk-subset")}, 1);
        const auto b = children({QStringLiteral("cjk-system")}, 1);
        for (int c = 0; c < 3; ++c) {
            subset[c] << a.value(c).value(0);
            system[c] << b.value(c).value(0);
        }
    }
    const char *names[] = {"first frame ms", "CPU ms", "peak MiB"};
    for (int c = 0; c < 3; ++c)
        std::printf("cjk %-15s subset %8.2f   system font %8.2f   difference %+8.2f\n", names[c],
                    median(subset[c]), median(system[c]), median(system[c]) - median(subset[c]));
}

void reportChange(int runs)
{
    // Each column of a change run is one frame index across runs, so adding every column gathers
    // all frames of all runs into one list.
    for (bool shadows : {true, false}) {
        QList<double> all;
        for (const auto &run :
             children({shadows ? QStringLiteral("change-shadows") : QStringLiteral("change-flat")},
                      runs))
            all += run;
        std::printf("appearance change, %-14s frames %3lld  median %6.2f ms  90th %6.2f ms  "
                    "worst %6.2f ms\n",
                    shadows ? "with shadows" : "without", qsizetype(all.size()), median(all),
                    percentile(all, 0.9), percentile(all, 1.0));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The software backend is the default unless one is set, and the children started below
    // inherit it.
    qputenv("QT_QUICK_BACKEND",
            qgetenv("QT_QUICK_BACKEND").isEmpty() ? "software" : qgetenv("QT_QUICK_BACKEND"));
    QApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    // Runs only in a child and prints three columns: font registration wall time, its CPU, and the
    // system database's own start.
    if (mode == QLatin1String("fonts-once")) {
        // The system's font database starts with the first text anyway.
        QElapsedTimer clock;
        clock.start();
        // Listing the families first starts the system font database, so its cost is kept apart
        // from loadVelquinFonts in the third column.
        QFontDatabase::families();
        const double database = clock.nsecsElapsed() / 1e6;
        const double cpu0 = cpuMs();
        // Restarting the clock measures registration alone.
        clock.start();
        loadVelquinFonts();
        std::printf("%.3f %.3f %.3f\n", clock.nsecsElapsed() / 1e6, cpuMs() - cpu0, database);
        return 0;
    }
    if (mode.startsWith(QLatin1String("cjk-")))
        return runCjk(mode == QLatin1String("cjk-subset"));
    if (mode.startsWith(QLatin1String("change-")))
        return runChange(mode == QLatin1String("change-shadows"));

    // The second argument sets the number of children per measurement, nine when absent.
    const int runs = app.arguments().value(2, QStringLiteral("9")).toInt();
    const auto fonts = children({QStringLiteral("fonts-once")}, runs);
    std::printf("registering the bundled fonts: %.2f ms (CPU %.2f ms); the system's font database "
                "before it: %.2f ms\n",
                median(fonts.value(0)), median(fonts.value(1)), median(fonts.value(2)));
    reportCjk(runs);
    reportChange(runs);
    return 0;
}
