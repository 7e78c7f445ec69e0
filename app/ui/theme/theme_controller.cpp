/*
 * Keeps the theme state that views read and animates changes of scheme. The constructor reads the
 * mode holder, and _follow reacts to its changed signal. _follow updates the dark and contrast
 * flags and restarts a 0-to-1 animation, and each step of it blends from the scheme shown at the
 * start toward the target. toggle and setDark only write the mode holder; the new look arrives
 * through _follow. QML reaches the controller through a dynamic property on the engine.
 */
#include "ui/theme/theme_controller.h"

#include "state/theme_mode_holder.h"
#include "ui/theme/velquin_fonts.h"

#include <QQmlEngine>

namespace {

const char *const engineProperty = "velquinTheme";

// High contrast takes precedence over the plain pair. All four results are function-local statics,
// so the returned reference stays valid.
const VelquinScheme &schemeOf(bool dark, bool highContrast)
{
    if (highContrast)
        return dark ? VelquinScheme::darkHighContrast() : VelquinScheme::lightHighContrast();
    return dark ? VelquinScheme::dark() : VelquinScheme::light();
}

} // namespace

ThemeController *ThemeController::of(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // A missing property, or one holding another type, converts to a null pointer.
    return engine->property(engineProperty).value<ThemeController *>();
}

void ThemeController::attachTo(QQmlEngine *engine)
{
    engine->setProperty(engineProperty, QVariant::fromValue(this));
}

ThemeController::ThemeController(ThemeModeHolder *mode, std::chrono::milliseconds change,
                                 QObject *parent)
    : QObject(parent)
    , _mode(mode)
    , _dark(mode->isDark())
    , _highContrast(mode->highContrast())
    , _scheme(schemeOf(_dark, _highContrast))
{
    _change.setStartValue(0.0);
    _change.setEndValue(1.0);
    _change.setDuration(int(change.count()));
    connect(&_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &t) {
        // The target is recomputed from the current flags on every step, so the last step lands on
        // the scheme for _dark and _highContrast.
        _scheme = _from.lerp(QVariant::fromValue(schemeOf(_dark, _highContrast)), t.toDouble());
        emit schemeChanged();
    });
    connect(mode, &ThemeModeHolder::changed, this, &ThemeController::_follow);
}

void ThemeController::loadFonts()
{
    if (_fontsLoaded)
        return;
    loadVelquinFonts();
    _fontsLoaded = true;
    emit fontsLoadedChanged();
}

void ThemeController::toggle()
{
    // The button shows the appearance in force, so its tap flips that one,
    // also while the mode follows a dark system.
    _mode->set(_mode->isDark() ? ThemeMode::light : ThemeMode::dark);
}

void ThemeController::setDark(bool dark)
{
    _mode->set(dark ? ThemeMode::dark : ThemeMode::light);
}

void ThemeController::_follow()
{
    const bool dark = _mode->isDark();
    const bool high = _mode->highContrast();
    // When nothing changed, no signal is emitted and the running animation is left alone.
    if (dark == _dark && high == _highContrast)
        return;
    const bool darkFlipped = dark != _dark;
    const bool highFlipped = high != _highContrast;
    _dark = dark;
    _highContrast = high;
    if (darkFlipped)
        emit darkChanged();
    if (highFlipped)
        emit highContrastChanged();
    // A change during a change starts from the colours shown now.
    _change.stop();
    _from = _scheme;
    _change.start();
}
