/*
 * Loads Qt's own qtbase translation for the given locale from Qt's translations folder and
 * installs it for the whole application until this object ends.
 */
#include "desktop/qt_dialog_words.h"

#include <QCoreApplication>
#include <QLibraryInfo>

QtDialogWords::QtDialogWords(const QLocale &locale)
{
    // Qt's words are English already.
    if (locale.language() == QLocale::English)
        return;
    if (_translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        _installed = QCoreApplication::installTranslator(&_translator);
}

QtDialogWords::~QtDialogWords()
{
    // Only a translator that was really installed is removed; an English locale or a failed load
    // leaves nothing to undo.
    if (_installed)
        QCoreApplication::removeTranslator(&_translator);
}
