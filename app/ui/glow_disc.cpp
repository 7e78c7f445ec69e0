/*
 * Paints a disc's blurred glow as a radial gradient in a QQuickPaintedItem. Each setter ignores an
 * unchanged value. A new colour only repaints. Blur, spread, offset and diameter also go through
 * _relayout, which grows the implicit size so the glow fits inside the item.
 */
#include "ui/glow_disc.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

GlowDisc::GlowDisc(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void GlowDisc::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    emit changed();
    update();
}

void GlowDisc::setBlur(qreal blur)
{
    if (qFuzzyCompare(blur, _blur))
        return;
    _blur = blur;
    _relayout();
}

void GlowDisc::setSpread(qreal spread)
{
    if (qFuzzyCompare(spread, _spread))
        return;
    _spread = spread;
    _relayout();
}

void GlowDisc::setYOffset(qreal offset)
{
    if (qFuzzyCompare(offset, _yOffset))
        return;
    _yOffset = offset;
    _relayout();
}

void GlowDisc::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, _diameter))
        return;
    _diameter = diameter;
    _relayout();
}

void GlowDisc::_relayout()
{
    // yOffset counts on both sides through abs, so a shifted glow still fits. With blur 14, spread
    // 0, offset 0 and diameter 40, the item is 40 + 2·14 = 68 square.
    const qreal reach = _blur + _spread + std::abs(_yOffset);
    setImplicitSize(_diameter + 2 * reach, _diameter + 2 * reach);
    emit changed();
    update();
}

void GlowDisc::paint(QPainter *painter)
{
    // A zero or negative diameter paints nothing.
    if (_diameter <= 0)
        return;
    // A gaussian blur of a disc falls off over about the blur radius on
    // either side of its (spread) edge; smoothstep stops come close to it.
    const QPointF centre(width() / 2, height() / 2 + _yOffset);
    const qreal edge = _diameter / 2 + _spread;
    // A blur wider than the edge clamps the fade's start to the centre.
    const qreal inner = std::max<qreal>(0, edge - _blur);
    const qreal outer = edge + _blur;
    QRadialGradient gradient(centre, outer);
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        // Smoothstep gives fade = 1 at t = 0, 0.5 at t = 0.5 and 0 at t = 1, spread over nine
        // stops.
        const qreal fade = 1 - t * t * (3 - 2 * t);
        QColor c = _color;
        c.setAlphaF(float(_color.alphaF() * fade));
        // Stops are fractions of the outer radius. With diameter 40 and blur 14: edge 20, inner 6,
        // outer 34, and the middle stop sits at (6 + 14) / 34 ≈ 0.59 at half alpha.
        gradient.setColorAt((inner + t * (outer - inner)) / outer, c);
    }
    // Full colour from the centre out to the first stop at inner / outer.
    gradient.setColorAt(0, _color);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, outer, outer);
}
