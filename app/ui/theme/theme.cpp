#include "ui/theme/theme.h"

#include "ui/theme/theme_controller.h"

#include <QQmlEngine>

ThemeAttached::ThemeAttached(QObject *attachee)
    : QObject(attachee)
{
    if (ThemeController *theme = ThemeController::of(qmlEngine(attachee))) {
        _controller = theme;
        connect(_controller, &ThemeController::schemeChanged, this, &ThemeAttached::schemeChanged);
        connect(_controller, &ThemeController::darkChanged, this, &ThemeAttached::darkChanged);
        connect(_controller, &ThemeController::highContrastChanged, this,
                &ThemeAttached::highContrastChanged);
    }
}

VelquinScheme ThemeAttached::scheme() const
{
    // If the controller is destroyed, the QPointer becomes null and reads fall back to these
    // values.
    return _controller ? _controller->scheme() : VelquinScheme::light();
}

bool ThemeAttached::dark() const
{
    return _controller && _controller->dark();
}

bool ThemeAttached::highContrast() const
{
    return _controller && _controller->highContrast();
}

ThemeAttached *Theme::qmlAttachedProperties(QObject *object)
{
    return new ThemeAttached(object);
}
