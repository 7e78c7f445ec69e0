#pragma once

#include "ui/theme/velquin_scheme.h"

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class QQmlEngine;
class ThemeModeHolder;

// The look in force for the views: the theme mode, whether the appearance is
// dark, whether the system asks for more contrast, and the colour scheme views
// draw with (one of four). A change of appearance or contrast flips `dark` or
// `highContrast` at once and moves the scheme's colours to the new scheme
// over the change time; the animation runs only during a change.
//
// Also whether the bundled fonts are in: the first frame draws no text, so
// they are registered after it, and views with text are made once they are.
class ThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(VelquinScheme scheme READ scheme NOTIFY schemeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY highContrastChanged)
    Q_PROPERTY(bool fontsLoaded READ fontsLoaded NOTIFY fontsLoadedChanged)

public:
    ThemeController(ThemeModeHolder *mode, std::chrono::milliseconds change,
                    QObject *parent = nullptr);

    // The theme of the views engine makes, as attachTo set it; null before.
    static ThemeController *of(QQmlEngine *engine);
    // Makes this the theme that `Theme` reads in every object engine makes.
    void attachTo(QQmlEngine *engine);

    VelquinScheme scheme() const { return _scheme; }
    bool dark() const { return _dark; }
    bool highContrast() const { return _highContrast; }
    bool fontsLoaded() const { return _fontsLoaded; }
    // Registers the bundled fonts, once.
    void loadFonts();

    // The content top bar's button: light when the appearance shown is dark,
    // else dark.
    Q_INVOKABLE void toggle();
    // The "Dark appearance" switches.
    Q_INVOKABLE void setDark(bool dark);

signals:
    void schemeChanged();
    void darkChanged();
    void highContrastChanged();
    void fontsLoadedChanged();

private:
    void _follow();

    ThemeModeHolder *_mode;
    bool _dark;
    bool _highContrast;
    VelquinScheme _scheme;
    // Where the running change started from.
    VelquinScheme _from;
    QVariantAnimation _change;
    bool _fontsLoaded = false;
};
