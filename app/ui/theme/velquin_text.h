/*
 * Declares a value type that carries one text style into QML, and a singleton that hands out the
 * seven styles. The singleton's properties read its static functions, so QML and C++ get equal
 * values.
 */
#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One named text style: its font and its line height in logical pixels.
struct VelquinTextStyle {
    Q_GADGET
    QML_VALUE_TYPE(velquinTextStyle)
    QML_UNCREATABLE("The styles are constants")
    Q_PROPERTY(QFont font MEMBER font CONSTANT)
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(int size READ size CONSTANT)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing CONSTANT)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight CONSTANT)

public:
    QFont font;
    // This stays zero in a default-built style. The named styles compute it as pixel size times
    // their line ratio.
    qreal lineHeight = 0;

    // family, weight, size and letterSpacing are read from font on each access, so they always
    // agree with it.
    QString family() const { return font.family(); }
    int weight() const { return font.weight(); }
    int size() const { return font.pixelSize(); }
    qreal letterSpacing() const { return font.letterSpacing(); }

    // Two styles are equal when both their font and their lineHeight are equal.
    bool operator==(const VelquinTextStyle &) const = default;
};

// The seven text styles every screen derives its texts from:
// `VelquinLabel { textStyle: VelquinText.h1 }`.
class VelquinText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(VelquinTextStyle display READ display CONSTANT)
    Q_PROPERTY(VelquinTextStyle h1 READ h1 CONSTANT)
    Q_PROPERTY(VelquinTextStyle h2 READ h2 CONSTANT)
    Q_PROPERTY(VelquinTextStyle h3 READ h3 CONSTANT)
    Q_PROPERTY(VelquinTextStyle body READ body CONSTANT)
    Q_PROPERTY(VelquinTextStyle sm READ sm CONSTANT)
    Q_PROPERTY(VelquinTextStyle caption READ caption CONSTANT)

public:
    using QObject::QObject;

    static VelquinTextStyle display();
    static VelquinTextStyle h1();
    static VelquinTextStyle h2();
    static VelquinTextStyle h3();
    static VelquinTextStyle body();
    static VelquinTextStyle sm();
    static VelquinTextStyle caption();
};
