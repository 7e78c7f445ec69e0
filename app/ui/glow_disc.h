#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The soft shadow or glow of a round shape, painted once for its size and
// colour: the software renderer then only blends the finished picture, even
// while its opacity fades. The item is the disc's bounding square; the glow
// reaches blur + spread beyond it, offset by yOffset.
class GlowDisc : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(qreal spread READ spread WRITE setSpread NOTIFY changed)
    Q_PROPERTY(qreal yOffset READ yOffset WRITE setYOffset NOTIFY changed)
    // The disc's diameter; the item is larger by the glow's reach.
    Q_PROPERTY(qreal diameter READ diameter WRITE setDiameter NOTIFY changed)

public:
    explicit GlowDisc(QQuickItem *parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor &color);
    qreal blur() const { return _blur; }
    void setBlur(qreal blur);
    qreal spread() const { return _spread; }
    void setSpread(qreal spread);
    qreal yOffset() const { return _yOffset; }
    void setYOffset(qreal offset);
    qreal diameter() const { return _diameter; }
    void setDiameter(qreal diameter);

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    void _relayout();

    QColor _color{0x2D, 0x1E, 0x14, 20};
    qreal _blur = 14;
    qreal _spread = 0;
    qreal _yOffset = 0;
    qreal _diameter = 0;
};
