#include "ui/theme/theme.h"

#include "ui/theme/theme_controller.h"
#include "ui/view_providers.h"

#include <QQmlEngine>

ThemeAttached::ThemeAttached(QObject *attachee)
    : QObject(attachee)
{
    if (ViewProviders *app = ViewProviders::of(qmlEngine(attachee))) {
        _controller = app->theme();
        connect(_controller, &ThemeController::schemeChanged, this, &ThemeAttached::schemeChanged);
        connect(_controller, &ThemeController::darkChanged, this, &ThemeAttached::darkChanged);
    }
}

VelquinScheme ThemeAttached::scheme() const
{
    return _controller ? _controller->scheme() : VelquinScheme::light();
}

bool ThemeAttached::dark() const
{
    return _controller && _controller->dark();
}

ThemeAttached *Theme::qmlAttachedProperties(QObject *object)
{
    return new ThemeAttached(object);
}
