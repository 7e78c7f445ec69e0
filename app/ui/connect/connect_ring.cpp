/*
 * Paints the connect button's ring with QPainter and picks what to draw from the phase: a dashed
 * track, a faint circle with a moving arc, or a solid circle. Each setter stores its value, emits
 * its signal and repaints only on a real change. A new progress repaints only in phase 1, the one
 * phase that draws it.
 */
#include "ui/connect/connect_ring.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;
constexpr double dashLength = 0.045;
// Dashes start every 0.155 radians, so starts 0 to 40 × 0.155 = 6.2 fit under 2π, giving 41
// dashes.
constexpr double dashEvery = 0.155;
constexpr double arcLength = 1.6;

// QPainter counts sixteenths of a degree counter-clockwise; the ring's angles
// run clockwise from three o'clock, as on screen with y pointing down.
int sixteenths(double radians)
{
    // The sign is flipped so that a positive angle runs clockwise on screen: π/2 becomes -1440
    // sixteenths.
    return int(std::lround(-radians * 180.0 / std::numbers::pi * 16.0));
}

} // namespace

ConnectRing::ConnectRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ConnectRing::setPhase(int phase)
{
    if (phase == _phase)
        return;
    _phase = phase;
    emit phaseChanged();
    update();
}

void ConnectRing::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, _progress))
        return;
    _progress = progress;
    emit progressChanged();
    // The arc moves only while connecting.
    if (_phase == 1)
        update();
}

void ConnectRing::setTrackColor(const QColor &color)
{
    if (color == _trackColor)
        return;
    _trackColor = color;
    emit trackColorChanged();
    update();
}

void ConnectRing::setArcColor(const QColor &color)
{
    if (color == _arcColor)
        return;
    _arcColor = color;
    emit arcColorChanged();
    update();
}

void ConnectRing::paint(QPainter *painter)
{
    const qreal stroke = _phase == 0 ? 3 : 4;
    // The pen is centred on the path, so insetting by half its width keeps the stroke inside the
    // item: a 4 px pen on a 100 px item draws a 96 px circle.
    const QRectF circle = boundingRect().adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::SolidLine);
    pen.setWidthF(stroke);
    pen.setCapStyle(Qt::RoundCap);

    if (_phase == 0) {
        pen.setColor(_trackColor);
        painter->setPen(pen);
        for (double start = 0; start < fullTurn; start += dashEvery)
            painter->drawArc(circle, sixteenths(start), sixteenths(dashLength));
        return;
    }
    QColor ring = _arcColor;
    ring.setAlphaF(_phase == 1 ? 0.30f : 0.85f);
    pen.setColor(ring);
    painter->setPen(pen);
    painter->drawEllipse(circle);
    if (_phase == 1) {
        pen.setColor(_arcColor);
        painter->setPen(pen);
        painter->drawArc(circle, sixteenths(_progress * fullTurn), sixteenths(arcLength));
    }
}
