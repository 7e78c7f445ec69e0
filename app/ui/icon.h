#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An icon of the bundled set (qrc:/icons/<name>.svg, outline icons drawn
// with currentColor) in a colour. The SVG text is recoloured before it is
// drawn, since the SVG renderer draws currentColor black; a new colour
// re-renders only this item.
class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Icon(QQuickItem *parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString &name);
    QColor color() const { return _color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The icon's SVG drawn in the colour's red, green and blue; empty for an
    // unknown name.
    static QByteArray svg(const QString &name, const QColor &color);

signals:
    void nameChanged();
    void colorChanged();

private:
    QString _name;
    QColor _color = Qt::black;
};
