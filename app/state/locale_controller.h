#pragma once

#include "l10n/app_text.h"

#include <QObject>

// The language of the user interface. Every run starts in Chinese; the choice
// is not stored and the system's language is not consulted.
class LocaleController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    AppLang state() const { return _lang; }
    // Notifies only when the language really changes.
    void set(AppLang lang);

signals:
    void changed();

private:
    AppLang _lang = AppLang::zh;
};
