#pragma once

#include "l10n/app_text.h"

#include <QObject>

class LocaleController;

// The shared text table of the current language. Views watch it; code that
// composes a message reads it at that moment, so the message keeps the
// language it was written in.
class AppTextHolder : public QObject {
    Q_OBJECT
public:
    explicit AppTextHolder(LocaleController *locale, QObject *parent = nullptr);

    const AppText &state() const { return *_text; }

signals:
    void changed();

private:
    void _recompute();

    LocaleController *_locale;
    const AppText *_text;
};
