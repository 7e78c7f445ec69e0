/*
 * Holds the interface language; set emits changed only for a different value.
 */
#include "state/locale_controller.h"

void LocaleController::set(AppLang lang)
{
    if (lang == _lang)
        return;
    _lang = lang;
    emit changed();
}
