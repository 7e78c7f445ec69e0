/*
 * Tests FileDialogChooser::saveFile by finding the one visible QFileDialog it opens, answering it
 * from the event loop, and awaiting the QCoro task that yields the chosen path. The first test
 * accepts the suggested name, accepts a typed name, rejects, or closes, and expects a path under
 * the home folder or an empty optional; it also requires the dialog to be destroyed after its
 * answer. The second test opens the dialog in a given locale, checks the Save button's text, and
 * then checks that Qt's own translations are English again once the dialog is gone.
 */
#include "await_task.h"
#include "desktop/file_dialog_chooser.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The one save dialog on screen, if any.
QFileDialog *shownDialog()
{
    // Returns nullptr both when no dialog is visible and when more than one is, so a dialog left
    // over from an earlier row fails the caller's QVERIFY.
    QFileDialog *found = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (dialog && dialog->isVisible()) {
            // A second visible dialog makes the answer ambiguous, so neither one is returned.
            if (found)
                return nullptr;
            found = dialog;
        }
    }
    return found;
}

using Answer = std::function<void(QFileDialog *)>;

// As the dialog's own save button does; the file dialog keeps accept() protected.
void accept(QFileDialog *dialog)
{
    // accept() is public on QDialog, and the virtual call through the base still runs the file
    // dialog's own override.
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace

class TestFileDialogChooser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theUsersAnswer_data();
    void theUsersAnswer();
    void theDialogSpeaksTheGivenLanguage_data();
    void theDialogSpeaksTheGivenLanguage();
};

void TestFileDialogChooser::initTestCase()
{
    // Every expected path below is built from the home folder, so it must exist before any dialog
    // opens.
    QVERIFY(QDir().mkpath(QDir::homePath()));
}

void TestFileDialogChooser::theUsersAnswer_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<std::optional<QString>>("expected");

    const QString home = QDir::homePath();
    // Accepting untouched yields the home folder plus the suggested name.
    QTest::newRow("saves under the suggested name")
        << Answer([](QFileDialog *dialog) { accept(dialog); })
        << std::optional(home + u"/velquin-diagnostics.txt"_s);
    QTest::newRow("saves under a name typed instead") << Answer([](QFileDialog *dialog) {
        // A bare typed name replaces the suggestion and is still resolved under the home folder.
        dialog->selectFile(u"for-support.txt"_s);
        accept(dialog);
    }) << std::optional(home + u"/for-support.txt"_s);
    QTest::newRow("cancelled") << Answer([](QFileDialog *dialog) { dialog->reject(); })
                               << std::optional<QString>();
    QTest::newRow("window closed")
        << Answer([](QFileDialog *dialog) { dialog->close(); }) << std::optional<QString>();
}

void TestFileDialogChooser::theUsersAnswer()
{
    QFETCH(Answer, answer);
    QFETCH(std::optional<QString>, expected);

    FileDialogChooser chooser;
    // The dialog must already be visible when saveFile hands back the task: shownDialog runs next,
    // without the event loop turning.
    QCoro::Task<std::optional<QString>> question =
        chooser.saveFile(u"导出诊断信息"_s, u"velquin-diagnostics.txt"_s, QLocale::Chinese);
    // A QPointer, so the final check can see the dialog being deleted.
    const QPointer<QFileDialog> dialog = shownDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), u"导出诊断信息"_s);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Answered from the event loop, as a click is: the dialog closes there,
    // before its answer, which must still come.
    QTimer::singleShot(0, dialog, [&] { answer(dialog); });
    // awaitTask runs the event loop until the task finishes, which lets the queued answer fire.
    QCOMPARE(awaitTask(std::move(question)), expected);
    // Retried, since deletion can come a few loop turns after the answer.
    QTRY_VERIFY2(dialog.isNull(), "the dialog stays behind after its answer");
}

void TestFileDialogChooser::theDialogSpeaksTheGivenLanguage_data()
{
    QTest::addColumn<QLocale>("language");
    QTest::addColumn<QString>("save");
    // The expected text keeps the mnemonic marker exactly as the translation spells it.
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China) << u"保存(&S)"_s;
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << u"&Save"_s;
}

void TestFileDialogChooser::theDialogSpeaksTheGivenLanguage()
{
    QFETCH(QLocale, language);
    QFETCH(QString, save);

    FileDialogChooser chooser;
    QCoro::Task<std::optional<QString>> question =
        chooser.saveFile(u"title"_s, u"velquin-diagnostics.txt"_s, language);
    const QPointer<QFileDialog> dialog = shownDialog();
    QVERIFY(dialog);
    // The check relies on the dialog's own widgets; without a button box child the QVERIFY fails.
    const auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), save);
    // Rejecting ends the task with an empty optional, so the dialog is closed before the
    // translation check.
    QTimer::singleShot(0, dialog, [&] { dialog->reject(); });
    QCOMPARE(awaitTask(std::move(question)), std::optional<QString>());
    // The app's other words are its own: Qt's are English again once it is gone.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Save"), u"&Save"_s);
}

QTEST_MAIN(TestFileDialogChooser)
#include "tst_file_dialog_chooser.moc"
