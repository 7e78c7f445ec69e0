/*
 * Gathers the support report and sends it to a file the user picks or to the clipboard, then
 * confirms in a toast. report() awaits the engine line from _engine(), which runs the engine once
 * and caches its answer. It then reads the providers' current state and the log and renders them
 * with diagnosticsText. exportFile() and copy() start coroutines they do not await, and each stops
 * after any await its view did not outlive. The busy flag blocks a second export while one is
 * waiting.
 */
#include "ui/contact/diagnostics_view.h"

#include "bridge/log.h"
#include "l10n/app_text.h"
#include "platform/engine_version.h"
#include "platform/file_chooser.h"
#include "platform/traffic_scope.h"
#include "state/app_providers.h"
#include "state/app_text_holder.h"
#include "state/connection_provider.h"
#include "state/effective_node_holder.h"
#include "state/node_order_controller.h"
#include "state/selected_node_controller.h"
#include "state/settings_controller.h"
#include "state/theme_mode_holder.h"
#include "ui/contact/diagnostics_report.h"
#include "ui/controls/toast_center.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

using namespace std::chrono_literals;

namespace {

// Plenty for a day's run; a longer log keeps its end, where the trouble is.
constexpr qint64 logLimit = 4 * 1024 * 1024;

QString appearanceName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

} // namespace

DiagnosticsView::DiagnosticsView(Providers *providers, FileChooser *chooser, ToastCenter *toast,
                                 std::function<QString()> readLog, QObject *parent)
    : QObject(parent)
    , _providers(providers)
    , _chooser(chooser)
    , _toast(toast)
    , _readLog(readLog ? std::move(readLog) : [] { return readLogFile(logLimit); })
{
}

QString DiagnosticsView::readLogFile(qint64 limit)
{
    QFile file(logFilePath());
    // A log that cannot be opened gives an empty string, so the log section is empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Seeking to size minus limit keeps the tail: a 5 MiB file is read from 1 MiB in.
    if (file.size() > limit)
        file.seek(file.size() - limit);
    return QString::fromUtf8(file.read(limit));
}

QCoro::Task<QString> DiagnosticsView::_engine()
{
    if (_engineLine)
        co_return *_engineLine;
    QPointer<DiagnosticsView> self(this);
    QString line;
    // With no traffic scope no engine is asked, and the report says so instead.
    if (_providers->platform().trafficScope == TrafficScope::none) {
        line = QStringLiteral("simulated (no traffic is carried)");
    } else {
        const auto version =
            co_await engineVersion(QStandardPaths::findExecutable(QStringLiteral("v2ray")), 3s);
        line = version.value_or(QStringLiteral("unknown"));
    }
    // Cached only while the view exists; the caller gets the line either way, and later reports
    // reuse it without running the engine again.
    if (self)
        _engineLine = line;
    co_return line;
}

QCoro::Task<QString> DiagnosticsView::report()
{
    QPointer<DiagnosticsView> self(this);
    const QString engine = co_await _engine();
    if (!self)
        co_return {};
    DiagnosticsFacts facts;
    facts.appVersion = _providers->platform().packageVersion;
    facts.engine = engine;
    facts.os = QSysInfo::prettyProductName() + QStringLiteral(", kernel ") +
               QSysInfo::kernelVersion() + QStringLiteral(", ") +
               QSysInfo::currentCpuArchitecture();
    facts.qtRuntime = QString::fromLatin1(qVersion());
    facts.qtBuild = QStringLiteral(QT_VERSION_STR);
    facts.settings = _providers->settingsProvider()->state();
    facts.lang = _providers->appTextProvider()->state().lang();
    facts.appearance = appearanceName(_providers->themeModeProvider()->state());
    facts.selectedCode = _providers->selectedNodeCodeProvider()->state();
    facts.sort = _providers->nodeOrderProvider()->sort();
    facts.favourites = _providers->nodeOrderProvider()->favourites().size();
    ConnectionController *connection = _providers->connectionProvider();
    facts.phase = connection->state().phase;
    // The node in use comes first; without one, the node a connect would take is reported.
    const Node node =
        connection->nodeInUse().value_or(_providers->effectiveNodeProvider()->state());
    facts.nodeRegion = node.region;
    facts.nodeName = node.nameEn;
    facts.message = connection->state().messageIn(AppLang::en);
    facts.log = _readLog();
    co_return diagnosticsText(facts);
}

void DiagnosticsView::exportFile()
{
    // A tap during an export is ignored; the started task is not kept and runs on its own.
    if (!_busy)
        _export();
}

void DiagnosticsView::copy()
{
    _copy();
}

QCoro::Task<> DiagnosticsView::_export()
{
    FileChooser *chooser = _chooser;
    if (!chooser)
        co_return;
    QPointer<DiagnosticsView> self(this);
    _setBusy(true);
    const AppText &text = _providers->appTextProvider()->state();
    const QString name =
        QStringLiteral("velquin-diagnostics-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QLocale language(text.lang() == AppLang::zh ? QLocale::Chinese : QLocale::English,
                           text.lang() == AppLang::zh ? QLocale::China : QLocale::UnitedStates);
    const std::optional<QString> path = co_await chooser->saveFile(
        text.pick(QStringLiteral("导出诊断信息"), QStringLiteral("Export diagnostics")), name,
        language);
    if (!self)
        co_return;
    // Cancelling the dialog clears busy and writes nothing.
    if (!path) {
        _setBusy(false);
        co_return;
    }
    const QString report = co_await self->report();
    if (!self)
        co_return;
    // The language is read again, since it may have changed during the awaits.
    const AppText &now = _providers->appTextProvider()->state();
    QSaveFile file(*path);
    const QByteArray bytes = report.toUtf8();
    // Each step must succeed in turn. The file is opened, limited to the owner, fully written and
    // only then committed, so a failure leaves nothing at the path.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(bytes) == bytes.size() && file.commit();
    _toast->show(
        written ? now.pick(QStringLiteral("诊断信息已导出"), QStringLiteral("Diagnostics exported"))
                : now.pick(QStringLiteral("无法写入诊断文件"),
                           QStringLiteral("Could not write the diagnostics file")));
    _setBusy(false);
}

QCoro::Task<> DiagnosticsView::_copy()
{
    QPointer<DiagnosticsView> self(this);
    const QString report = co_await this->report();
    if (!self)
        co_return;
    QGuiApplication::clipboard()->setText(report);
    _toast->show(_providers->appTextProvider()->state().pick(QStringLiteral("诊断信息已复制"),
                                                             QStringLiteral("Diagnostics copied")));
}

void DiagnosticsView::_setBusy(bool busy)
{
    if (busy == _busy)
        return;
    _busy = busy;
    emit busyChanged();
}
