#include "ui/theme/theme_controller.h"

#include "state/theme_mode_holder.h"

ThemeController::ThemeController(ThemeModeHolder *mode, QObject *parent)
    : QObject(parent)
    , _mode(mode)
{
    connect(mode, &ThemeModeHolder::changed, this, &ThemeController::changed);
}

VelquinScheme ThemeController::scheme() const
{
    return dark() ? VelquinScheme::dark() : VelquinScheme::light();
}

bool ThemeController::dark() const
{
    return _mode->isDark();
}

void ThemeController::toggle()
{
    _mode->set(_mode->state() == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
}

void ThemeController::setDark(bool dark)
{
    _mode->set(dark ? ThemeMode::dark : ThemeMode::light);
}
