/*
 * Tests DiagnosticsView, which builds a support report from the providers' state plus an injected
 * log. It can export that report through a FileChooser or copy it to the clipboard, announcing the
 * outcome with a toast. FakeFileChooser records each request's title, language and suggested name.
 * It answers with a preset path, or with nothing to act as a cancel, and can hold its answer until
 * release(). The tests check the report's lines, escaping and absence of tokens, and that exported
 * files are private. They also check that a second export is ignored while one runs, and that the
 * chooser follows the app language.
 */
#include "connection_fixture.h"
#include "platform/file_chooser.h"
#include "state/locale_controller.h"
#include "state/node_order_controller.h"
#include "state/settings_controller.h"
#include "ui/contact/diagnostics_view.h"
#include "ui/controls/toast_center.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qcorosignal.h>

using namespace Qt::StringLiterals;

namespace {

// Answers a save with the path it is given, or with a cancel; held answers
// wait for release().
class FakeFileChooser : public QObject, public FileChooser {
    Q_OBJECT
public:
    // Records the request, waits for released() when `hold` is set, then returns `answer`.
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                 QLocale language) override
    {
        titles.append(title);
        languages.append(language.language());
        suggested = suggestedName;
        if (hold)
            co_await qCoro(this, &FakeFileChooser::released);
        // A copy: the answer stays for the test to read.
        std::optional<QString> given = answer;
        co_return given;
    }

    void release() { emit released(); }

    // Empty means the user cancelled.
    std::optional<QString> answer;
    bool hold = false;
    QStringList titles;
    QList<QLocale::Language> languages;
    QString suggested;

signals:
    void released();
};

} // namespace

// The diagnostics for support: what the report says, and where it goes.
class TestDiagnostics : public QObject {
    Q_OBJECT
private slots:
    void reportTellsTheRunAndEscapesTheLog();
    void exportWritesAPrivateFile_data();
    void exportWritesAPrivateFile();
    void oneExportAtATimeAndACopy();
    void theChooserIsAskedInTheAppsLanguage();
};

void TestDiagnostics::reportTellsTheRunAndEscapesTheLog()
{
    ConnectionFixture f;
    // A connected state gives the report's connection lines the values checked below.
    QVERIFY(f.connectAndGoOn());
    f.providers->nodeOrderProvider()->setSort(NodeSort::latency);
    f.providers->nodeOrderProvider()->setFavourite(u"n-us"_s, true);
    FakeFileChooser chooser;
    ToastCenter toast(3s);
    DiagnosticsView view(f.providers.get(), &chooser, &toast,
                         [] { return u"[10:00:00.000] [Connect] one\n[x] \x1b[31mred\u2028"_s; });
    const QString report = awaitTask(view.report());
    const QStringList lines = report.split(u'\n');
    for (const QString &expected :
         {u"connection: VpnPhase.on"_s, u"node: JP JP"_s, u"node order: latency"_s,
          u"favourite nodes: 1"_s, u"node choice: AUTO"_s, u"kill switch: on"_s, u"language: zh"_s,
          u"message: none"_s, u"[10:00:00.000] [Connect] one"_s, u"[x] \\x1B[31mred\\u2028"_s})
        QVERIFY2(lines.contains(expected), qPrintable(expected + u" missing from\n"_s + report));
    QVERIFY(report.contains(u"\napp: "_s + f.test.platform.packageVersion));
    // Neither string may appear anywhere in the report.
    for (const QString &secret : {u"access-1"_s, u"refresh-1"_s})
        QVERIFY2(!report.contains(secret), qPrintable(secret));
    // Nothing raw: the escape and the line separator stay out.
    QVERIFY(!report.contains(QChar(0x1b)));
    QVERIFY(!report.contains(QChar(0x2028)));
}

void TestDiagnostics::exportWritesAPrivateFile_data()
{
    // An empty answer means the chooser cancels; an empty toast means none is expected.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("a file picked") << u"report.txt"_s << u"诊断信息已导出"_s;
    QTest::newRow("cancelled") << QString() << QString();
    // The chosen folder does not exist, so writing fails and an error toast is shown.
    QTest::newRow("a folder that is not there") << u"missing/report.txt"_s << u"无法写入诊断文件"_s;
}

void TestDiagnostics::exportWritesAPrivateFile()
{
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    ConnectionFixture f;
    QTemporaryDir folder;
    FakeFileChooser chooser;
    if (!answer.isEmpty())
        chooser.answer = folder.filePath(answer);
    ToastCenter toasts(3s);
    QSignalSpy shown(&toasts, &ToastCenter::shown);
    DiagnosticsView view(f.providers.get(), &chooser, &toasts, [] { return u"the log"_s; });
    QSignalSpy busy(&view, &DiagnosticsView::busyChanged);
    view.exportFile();
    // Waits until busy has changed at least once and is false again, that is, the export has
    // ended.
    QTRY_VERIFY(!busy.isEmpty() && !view.busy());
    QCOMPARE(chooser.titles, QStringList{u"导出诊断信息"_s});
    QVERIFY(chooser.suggested.startsWith(u"velquin-diagnostics-"_s));
    QVERIFY(chooser.suggested.endsWith(u".txt"_s));
    QCOMPARE(shown.size(), toast.isEmpty() ? 0 : 1);
    if (!toast.isEmpty())
        QCOMPARE(shown.at(0).at(0).toString(), toast);
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // On cancel or on a failed write, the folder must be left empty.
    if (toast != u"诊断信息已导出"_s) {
        QCOMPARE(left, QStringList());
        return;
    }
    QFile file(*chooser.answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds exactly what report() produces.
    QCOMPARE(QString::fromUtf8(file.readAll()), awaitTask(view.report()));
    // The log in it is the user's alone.
    QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                   QFileDevice::WriteGroup | QFileDevice::WriteOther),
             QFileDevice::Permissions());
}

void TestDiagnostics::oneExportAtATimeAndACopy()
{
    ConnectionFixture f;
    QTemporaryDir folder;
    FakeFileChooser chooser;
    // Holds the chooser so the first export stays busy.
    chooser.hold = true;
    chooser.answer = folder.filePath(u"report.txt"_s);
    ToastCenter toasts(3s);
    DiagnosticsView view(f.providers.get(), &chooser, &toasts, [] { return u"the log"_s; });
    view.exportFile();
    QTRY_VERIFY(view.busy());
    // Ignored while the first export waits, so the chooser is asked only once.
    view.exportFile();
    QCOMPARE(chooser.titles.size(), 1);

    QSignalSpy shown(&toasts, &ToastCenter::shown);
    // Copying still works while an export is in progress.
    view.copy();
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), u"诊断信息已复制"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), awaitTask(view.report()));

    // Lets the held export finish and write its file.
    chooser.release();
    QTRY_VERIFY(!view.busy());
    QVERIFY(QFile::exists(*chooser.answer));
}

void TestDiagnostics::theChooserIsAskedInTheAppsLanguage()
{
    ConnectionFixture f;
    FakeFileChooser chooser;
    ToastCenter toasts(3s);
    DiagnosticsView view(f.providers.get(), &chooser, &toasts, [] { return u"the log"_s; });
    // `answer` is empty, so this first export cancels after asking in Chinese.
    view.exportFile();
    QTRY_VERIFY(!view.busy());
    // The second export is asked in English after the language switch.
    f.providers->localeProvider()->set(AppLang::en);
    view.exportFile();
    QTRY_COMPARE(chooser.titles.size(), 2);
    QTRY_VERIFY(!view.busy());
    QCOMPARE(chooser.titles, (QStringList{u"导出诊断信息"_s, u"Export diagnostics"_s}));
    QCOMPARE(chooser.languages, (QList<QLocale::Language>{QLocale::Chinese, QLocale::English}));
}

QTEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
