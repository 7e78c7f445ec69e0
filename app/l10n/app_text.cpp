/*
 * Hands out one English or Chinese table for the whole run.
 */
#include "l10n/app_text.h"

#include "l10n/strings_en.h"
#include "l10n/strings_zh.h"

const AppText &AppText::of(AppLang lang)
{
    // Both tables are built on the first call and live until exit.
    static const StringsZh zh;
    static const StringsEn en;
    if (lang == AppLang::zh)
        return zh;
    // Any language other than zh gets the English table.
    return en;
}
