#pragma once

#include "platform/file_chooser.h"

// Qt's own save dialog, for a desktop without a file chooser portal. A
// question ends when the user accepts or rejects the dialog; the dialog is
// gone once the answer is read.
class FileDialogChooser final : public FileChooser {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                 QLocale language) override;
};
