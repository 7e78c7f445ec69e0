#pragma once

#include "ui/theme/velquin_scheme.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class ThemeModeHolder;

// The look in force for the views: the theme mode, whether the appearance is
// dark, and the colour scheme views draw with.
class ThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(VelquinScheme scheme READ scheme NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)

public:
    explicit ThemeController(ThemeModeHolder *mode, QObject *parent = nullptr);

    VelquinScheme scheme() const;
    bool dark() const;

    // The content top bar's button: light when dark is in force, else dark.
    Q_INVOKABLE void toggle();
    // The "Dark appearance" switches.
    Q_INVOKABLE void setDark(bool dark);

signals:
    void changed();

private:
    ThemeModeHolder *_mode;
};
