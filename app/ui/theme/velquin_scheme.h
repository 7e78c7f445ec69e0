#pragma once

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The 23 colour tokens of one appearance. Views take every colour that has a
// token from here; the schemes are constants: light and dark, and each again
// for a system that asks for more contrast, where every text pair the views
// draw reaches 4.5:1.
struct VelquinScheme {
    Q_GADGET
    QML_VALUE_TYPE(velquinScheme)
    QML_UNCREATABLE("The schemes are constants")
    Q_PROPERTY(QColor bg MEMBER bg CONSTANT)
    Q_PROPERTY(QColor bgSubtle MEMBER bgSubtle CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor surfaceRaised MEMBER surfaceRaised CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor onAccent MEMBER onAccent CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentHover MEMBER accentHover CONSTANT)
    Q_PROPERTY(QColor accentPressed MEMBER accentPressed CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft CONSTANT)
    Q_PROPERTY(QColor accentBorder MEMBER accentBorder CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor borderStrong MEMBER borderStrong CONSTANT)
    Q_PROPERTY(QColor focusRing MEMBER focusRing CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor successSoft MEMBER successSoft CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor warningSoft MEMBER warningSoft CONSTANT)
    Q_PROPERTY(QColor danger MEMBER danger CONSTANT)
    Q_PROPERTY(QColor dangerSoft MEMBER dangerSoft CONSTANT)

public:
    QColor bg;
    QColor bgSubtle;
    QColor surface;
    QColor surfaceRaised;
    QColor scrim;
    QColor text;
    QColor textSecondary;
    QColor textMuted;
    QColor onAccent;
    QColor accent;
    QColor accentHover;
    QColor accentPressed;
    QColor accentSoft;
    QColor accentBorder;
    QColor border;
    QColor borderStrong;
    QColor focusRing;
    QColor success;
    QColor successSoft;
    QColor warning;
    QColor warningSoft;
    QColor danger;
    QColor dangerSoft;

    static const VelquinScheme &light();
    static const VelquinScheme &dark();
    static const VelquinScheme &lightHighContrast();
    static const VelquinScheme &darkHighContrast();

    // Each colour moved from this scheme's towards other's by t (0..1), every
    // channel alpha included. Anything but a scheme leaves this one unchanged.
    VelquinScheme lerp(const QVariant &other, double t) const;

    bool operator==(const VelquinScheme &) const = default;
};

Q_DECLARE_METATYPE(VelquinScheme)
