#pragma once

#include "l10n/app_text.h"

#include <QString>

// A text in both languages, for state that outlives a switch of language: it
// is shown in the language of the moment, never in the one it was made in.
struct TextPair {
    QString zh;
    QString en;

    // A shared text of AppText, e.g. TextPair::of(&AppText::noNetwork).
    static TextPair of(QString (AppText::*text)() const)
    {
        return {(AppText::of(AppLang::zh).*text)(), (AppText::of(AppLang::en).*text)()};
    }

    QString in(AppLang lang) const { return lang == AppLang::zh ? zh : en; }
    bool operator==(const TextPair &) const = default;
};
