#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// Registers the bundled fonts (cuts of Manrope, Sora and JetBrains Mono named
// "Velquin Manrope", "Velquin Sora" and "Velquin Mono", and the app's own CJK
// characters) and makes Velquin Manrope the application's font. A character
// a family lacks comes from "Velquin CJK", then from the system's
// "Noto Sans CJK SC", then from whatever the system falls back to. Call once,
// after the application object exists and before any text is laid out.
void loadVelquinFonts();

// The three families, as QML reads them: `font: VelquinFonts.manrope(600, 15)`.
class VelquinFonts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Figures that change while visible: every digit of a monospaced face is
    // equally wide, so they never shift.
    Q_PROPERTY(QFont jetBrainsMono READ jetBrainsMono CONSTANT)

public:
    using QObject::QObject;

    // weight on the 100..900 scale; size in logical pixels.
    Q_INVOKABLE static QFont manrope(int weight, int size);
    Q_INVOKABLE static QFont sora(int weight, int size, qreal letterSpacing = 0);
    static QFont jetBrainsMono();
};
