/*
 * Parses the command line, picks scenes by wildcard, and either lists them, re-runs itself once
 * per pixel ratio, or renders at one ratio. A rendering run sets the scale factor, builds the
 * application, makes the output folder, and then hands the scenes to renderAll on the event loop.
 * renderAll's exit code ends that loop and the process.
 */
#include "scene.h"
#include "scene_renderer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

// velquin-gallery FOLDER [--scene PATTERN] [--ratio 1|2] [--quick] [--list]
// Renders every scene (or those whose name matches the wildcard PATTERN) to
// PNG files in FOLDER. A device pixel ratio holds for a whole process, so
// without --ratio the gallery runs itself once per ratio.
namespace {

// Scenes render one after another; each falsy result from renderScene counts as one failure, and
// any failure makes the exit code 1.
QCoro::Task<> renderAll(std::vector<Scene> scenes, QList<Variant> variants, QDir folder)
{
    int failed = 0;
    for (const Scene &scene : scenes)
        failed += (co_await renderScene(scene, variants, folder)) ? 0 : 1;
    if (failed > 0)
        std::fprintf(stderr, "gallery: %d scene(s) failed\n", failed);
    QCoreApplication::exit(failed > 0 ? 1 : 0);
}

std::vector<Scene> chosenScenes(const QString &pattern)
{
    // The wildcard becomes an anchored expression, so "home*" matches "home-connect" but not
    // "my-home".
    const QRegularExpression wanted(QRegularExpression::wildcardToRegularExpression(pattern));
    std::vector<Scene> chosen;
    for (const Scene &scene : allScenes()) {
        // Without --scene the pattern is empty, and every scene is kept rather than matching only
        // an empty name.
        if (pattern.isEmpty() || wanted.match(scene.name).hasMatch())
            chosen.push_back(scene);
    }
    return chosen;
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments are kept so that the ratio runs below can pass them on unchanged.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the app's scenes to PNG files."));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the PNGs go."));
    const QCommandLineOption sceneOption(QStringLiteral("scene"),
                                         QStringLiteral("Only scenes matching this wildcard."),
                                         QStringLiteral("pattern"));
    const QCommandLineOption ratioOption(QStringLiteral("ratio"),
                                         QStringLiteral("Device pixel ratio (1 or 2)."),
                                         QStringLiteral("ratio"));
    const QCommandLineOption quickOption(
        QStringLiteral("quick"), QStringLiteral("Two variants per scene instead of all eight."));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("List the scenes."));
    parser.addOptions({sceneOption, ratioOption, quickOption, listOption});
    // Any option parse error gives exit code 2.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // --list also honours --scene.
    const std::vector<Scene> scenes = chosenScenes(parser.value(sceneOption));
    if (parser.isSet(listOption)) {
        for (const Scene &scene : scenes)
            std::printf("%s\n", qPrintable(scene.name));
        return 0;
    }
    // Exactly one folder is needed, and at least one scene must match.
    if (parser.positionalArguments().size() != 1 || scenes.empty()) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        if (scenes.empty())
            std::fprintf(stderr, "no scene matches\n");
        return 2;
    }

    // Both runs happen even if the first fails: ratio 1 exiting 0 and ratio 2 exiting 1 gives
    // status 1.
    if (!parser.isSet(ratioOption)) {
        int status = 0;
        for (const char *ratio : {"1", "2"}) {
            const int code = QProcess::execute(
                arguments.first(), arguments.mid(1) + QStringList{QStringLiteral("--ratio"),
                                                                  QString::fromLatin1(ratio)});
            status = code == 0 ? status : 1;
        }
        return status;
    }
    const QString ratio = parser.value(ratioOption);
    if (ratio != QLatin1String("1") && ratio != QLatin1String("2")) {
        std::fprintf(stderr, "--ratio is 1 or 2\n");
        return 2;
    }
    // This must be set before QApplication is built, because the scale factor is read at start-up.
    qputenv("QT_SCALE_FACTOR", ratio.toLatin1());

    QApplication app(argc, argv);
    // Software rendering is used unless the environment names a backend.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QDir folder(parser.positionalArguments().constFirst());
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(folder.path()));
        return 2;
    }
    const QList<Variant> variants = parser.isSet(quickOption) ? quickVariants() : allVariants();
    // Rendering starts once exec runs the loop. The references captured here stay valid because
    // these locals live until exec returns.
    QTimer::singleShot(0, &app, [&] { renderAll(scenes, variants, folder); });
    return QApplication::exec();
}
