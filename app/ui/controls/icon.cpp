/*
 * Draws bundled SVG icons in a colour. mask() renders each name at each device-pixel size once
 * into a cached alpha image, picture() fills an image with the colour and keeps it only where the
 * mask covers, and paint() asks for the picture at the size the painter's transform gives the
 * item. The setters repaint only on a real change.
 */
#include "ui/controls/icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The icon's shape at the size: its coverage in the alpha channel. The
// renderer draws currentColor black, which is all a mask needs.
QImage mask(const QString &name, const QSize &pixels)
{
    // Static, so it is shared by every Icon and lives for the process; nothing is ever evicted,
    // and each name and size pair stays cached.
    static QHash<QString, QImage> masks;
    const QString key =
        QStringLiteral("%1@%2x%3").arg(name).arg(pixels.width()).arg(pixels.height());
    const auto it = masks.constFind(key);
    if (it != masks.cend())
        return *it;
    QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    // An unknown name or an unreadable file leaves the mask transparent, and that empty mask is
    // cached too, so the file is not tried again.
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (file.open(QIODevice::ReadOnly)) {
        QSvgRenderer renderer(file.readAll());
        QPainter painter(&shape);
        renderer.render(&painter, QRectF(QPointF(), pixels));
    }
    masks.insert(key, shape);
    return shape;
}

} // namespace

Icon::Icon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void Icon::setName(const QString &name)
{
    if (name == _name)
        return;
    _name = name;
    emit nameChanged();
    update();
}

void Icon::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

QImage Icon::picture(const QString &name, const QSize &pixels, const QColor &color)
{
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    QPainter painter(&picture);
    // DestinationIn keeps the colour scaled by the mask's alpha. A pixel half covered, in a colour
    // of alpha 200, ends near 100.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask(name, pixels));
    return picture;
}

void Icon::paint(QPainter *painter)
{
    const QRectF target(0, 0, width(), height());
    // The item's rectangle after the painter's transform: at a scale of 2, a 24 by 24 item asks
    // for a 48 by 48 picture.
    const QSize pixels = painter->transform().mapRect(target).size().toSize();
    if (pixels.isEmpty())
        return;
    painter->drawImage(target, picture(_name, pixels, _color));
}
