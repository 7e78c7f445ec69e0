#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QSGTexture>
#include <QtQml/qqmlregistration.h>

// The soft edge of a round glow or shadow: a disc of the diameter, grown by
// spread, blurred by blur and moved down by yOffset.
struct GlowShape {
    qreal diameter = 0;
    qreal blur = 14;
    qreal spread = 0;
    qreal yOffset = 0;

    // How far the glow reaches past the disc on every side.
    qreal reach() const;
};

// Picture pixels per item pixel that keep the glow as smooth as painting it
// at full size: the glow fades over about 2 * blur, and a picture with 64
// pixels across that fade, stretched linearly, stays within two grey levels
// and shows no steps. Only wide glows are painted smaller.
qreal glowScale(const GlowShape &shape);
// The glow painted for an item of the given size, centred in it, at the scale.
QImage paintGlow(const QSizeF &size, const GlowShape &shape, const QColor &color, qreal scale);
// How the picture is stretched. Without smoothing, the software renderer
// scales it in one pass on the drawing thread, several times faster and
// without waking the painter's worker threads; where neighbouring pixels
// differ by at most a grey level, the blocks this leaves do not show.
QSGTexture::Filtering glowFiltering(const GlowShape &shape, const QColor &color);

// The soft shadow or glow of a round shape, painted once for its size and
// colour into a small picture that the renderer stretches: the software
// renderer then only blends the finished picture, even while its opacity
// fades. The item is the disc's bounding square grown by the reach.
class GlowDisc : public QQuickItem {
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
    qreal blur() const { return _shape.blur; }
    void setBlur(qreal blur);
    qreal spread() const { return _shape.spread; }
    void setSpread(qreal spread);
    qreal yOffset() const { return _shape.yOffset; }
    void setYOffset(qreal offset);
    qreal diameter() const { return _shape.diameter; }
    void setDiameter(qreal diameter);

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void _relayout();
    void _repaint();

    QColor _color{0x2D, 0x1E, 0x14, 20};
    GlowShape _shape;
    bool _pictureStale = true;
};
