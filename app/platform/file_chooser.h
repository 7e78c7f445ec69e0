#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QString>
#include <optional>

// The desktop's own dialog for choosing where a file goes. It ends when the
// user answers or the dialog goes away; it never writes the file itself.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // A local path the user picked for a new file, or nothing when the user
    // cancelled or no dialog could be shown. The dialog's own words are in
    // the app's language where the chooser can choose them.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                         QLocale language) = 0;
};
