#include "desktop/file_dialog_chooser.h"

#include "desktop/qt_dialog_words.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <qcorosignal.h>

QCoro::Task<std::optional<QString>>
FileDialogChooser::saveFile(QString title, QString suggestedName, QLocale language)
{
    // Set before the dialog is made: it takes its words as it is built.
    const QtDialogWords words(language);
    // Deleted here once read, not on close: the answer arrives as a queued
    // signal, which a dialog already deleted on closing would never deliver.
    QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, title, QDir::home().filePath(suggestedName));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}
