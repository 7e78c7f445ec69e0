#pragma once

#include "ui/theme/velquin_scheme.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ThemeController;

// What Theme.scheme and Theme.dark read in any QML object: the theme in force
// of the app whose engine created the object.
class ThemeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(VelquinScheme scheme READ scheme NOTIFY schemeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY highContrastChanged)

public:
    explicit ThemeAttached(QObject *attachee);

    VelquinScheme scheme() const;
    bool dark() const;
    bool highContrast() const;

signals:
    void schemeChanged();
    void darkChanged();
    void highContrastChanged();

private:
    QPointer<ThemeController> _controller;
};

// The attaching type: `Theme.scheme.accent`, `Theme.dark`.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Theme is only used as an attached property")
    QML_ATTACHED(ThemeAttached)

public:
    static ThemeAttached *qmlAttachedProperties(QObject *object);
};
