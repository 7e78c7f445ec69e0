#include "desktop/file_dialog_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <qcorosignal.h>

QCoro::Task<std::optional<QString>> FileDialogChooser::saveFile(QString title,
                                                                QString suggestedName)
{
    QPointer<QFileDialog> dialog =
        new QFileDialog(nullptr, title, QDir::home().filePath(suggestedName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().constFirst();
}
