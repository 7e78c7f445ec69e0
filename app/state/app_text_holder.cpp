/*
 * Keeps a pointer to the text table of the locale's current language and emits changed only when a
 * locale change selects a different table.
 */
#include "state/app_text_holder.h"

#include "state/locale_controller.h"

AppTextHolder::AppTextHolder(LocaleController *locale, QObject *parent)
    : QObject(parent)
    , _locale(locale)
    , _text(&AppText::of(locale->state()))
{
    connect(locale, &LocaleController::changed, this, &AppTextHolder::_recompute);
}

void AppTextHolder::_recompute()
{
    const AppText *text = &AppText::of(_locale->state());
    if (text == _text)
        return;
    _text = text;
    emit changed();
}
