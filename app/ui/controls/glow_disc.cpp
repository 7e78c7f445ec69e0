#include "ui/controls/glow_disc.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>
#include <cmath>

namespace {

// The stretch over which the glow fades: from the full colour inside inner
// to nothing at outer, both measured from the disc's centre.
struct Falloff {
    qreal inner;
    qreal outer;
};

Falloff falloffOf(const GlowShape &shape)
{
    // A gaussian blur of a disc falls off over about the blur radius on
    // either side of its (spread) edge.
    const qreal edge = shape.diameter / 2 + shape.spread;
    return {std::max<qreal>(0, edge - shape.blur), edge + shape.blur};
}

} // namespace

qreal GlowShape::reach() const
{
    return blur + spread + std::abs(yOffset);
}

qreal glowScale(const GlowShape &shape)
{
    const Falloff falloff = falloffOf(shape);
    return std::min<qreal>(1, 64 / std::max<qreal>(falloff.outer - falloff.inner, 1));
}

QImage paintGlow(const QSizeF &size, const GlowShape &shape, const QColor &color, qreal scale)
{
    QImage picture(std::max(1, int(std::ceil(size.width() * scale))),
                   std::max(1, int(std::ceil(size.height() * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    if (shape.diameter <= 0 || size.isEmpty()) {
        picture.fill(Qt::transparent);
        return picture;
    }
    // Each pixel is computed here rather than painted with a gradient: the
    // painter hands a shape this size to its worker threads, and starting
    // them cost the first frame several milliseconds. The fade is a
    // smoothstep, which comes close to the blur's fall.
    const qreal toItemX = size.width() / picture.width();
    const qreal toItemY = size.height() / picture.height();
    const QPointF centre(size.width() / 2, size.height() / 2 + shape.yOffset);
    const Falloff falloff = falloffOf(shape);
    const qreal width = std::max<qreal>(falloff.outer - falloff.inner, 1e-6);
    const QRgb full = color.rgba();
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const qreal dy = (y + 0.5) * toItemY - centre.y();
        for (int x = 0; x < picture.width(); ++x) {
            const qreal dx = (x + 0.5) * toItemX - centre.x();
            // sqrt, not hypot: no overflow to guard against here, and hypot's
            // care cost a good part of the first frame's scene graph sync.
            const qreal t =
                std::clamp((std::sqrt(dx * dx + dy * dy) - falloff.inner) / width, 0.0, 1.0);
            const qreal fade = 1 - t * t * (3 - 2 * t);
            line[x] = qPremultiply(
                qRgba(qRed(full), qGreen(full), qBlue(full), int(qAlpha(full) * fade + 0.5)));
        }
    }
    return picture;
}

QSGTexture::Filtering glowFiltering(const GlowShape &shape, const QColor &color)
{
    const qreal scale = glowScale(shape);
    if (scale >= 1)
        return QSGTexture::Nearest;
    const Falloff falloff = falloffOf(shape);
    // The smoothstep fade is steepest at its middle: 1.5 times its mean slope.
    const qreal step = color.alpha() * 1.5 / ((falloff.outer - falloff.inner) * scale);
    return step <= 1 ? QSGTexture::Nearest : QSGTexture::Linear;
}

GlowDisc::GlowDisc(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void GlowDisc::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    emit changed();
    _repaint();
}

void GlowDisc::setBlur(qreal blur)
{
    if (qFuzzyCompare(blur, _shape.blur))
        return;
    _shape.blur = blur;
    _relayout();
}

void GlowDisc::setSpread(qreal spread)
{
    if (qFuzzyCompare(spread, _shape.spread))
        return;
    _shape.spread = spread;
    _relayout();
}

void GlowDisc::setYOffset(qreal offset)
{
    if (qFuzzyCompare(offset, _shape.yOffset))
        return;
    _shape.yOffset = offset;
    _relayout();
}

void GlowDisc::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, _shape.diameter))
        return;
    _shape.diameter = diameter;
    _relayout();
}

void GlowDisc::_relayout()
{
    const qreal side = _shape.diameter + 2 * _shape.reach();
    setImplicitSize(side, side);
    emit changed();
    _repaint();
}

void GlowDisc::_repaint()
{
    _pictureStale = true;
    // A hidden glow (the button's glows of other phases) is painted when it
    // shows, not on every step of an appearance change.
    if (isVisible())
        update();
}

void GlowDisc::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && _pictureStale)
        update();
}

void GlowDisc::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        _repaint();
}

QSGNode *GlowDisc::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (width() <= 0 || height() <= 0 || _shape.diameter <= 0 || _color.alpha() == 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        _pictureStale = true;
    }
    if (_pictureStale) {
        node->setFiltering(glowFiltering(_shape, _color));
        node->setTexture(
            window()->createTextureFromImage(paintGlow(size(), _shape, _color, glowScale(_shape))));
        _pictureStale = false;
    }
    node->setRect(boundingRect());
    return node;
}
