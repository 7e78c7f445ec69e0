#pragma once

#include <QLocale>
#include <QTranslator>

// Qt's own words (a file dialog's buttons, columns and questions) in the
// app's language while it lives, whatever the system's language is. Holds
// nothing when Qt has no words for that language; takes them away on its end.
class QtDialogWords {
public:
    explicit QtDialogWords(const QLocale &locale);
    ~QtDialogWords();

    QtDialogWords(const QtDialogWords &) = delete;
    QtDialogWords &operator=(const QtDialogWords &) = delete;

private:
    QTranslator _translator;
    bool _installed = false;
};
