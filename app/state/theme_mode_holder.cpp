/*
 * Keeps the theme mode and the two system appearance flags; each setter emits the one shared
 * changed only when its value differs.
 */
#include "state/theme_mode_holder.h"

void ThemeModeHolder::set(ThemeMode mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    emit changed();
}

void ThemeModeHolder::setSystemDark(bool dark)
{
    if (dark == _systemDark)
        return;
    _systemDark = dark;
    emit changed();
}

void ThemeModeHolder::setSystemHighContrast(bool high)
{
    if (high == _highContrast)
        return;
    _highContrast = high;
    emit changed();
}
