/*
 * Draws a bundled SVG icon in a chosen colour. source caches each file's text by name, svg swaps
 * currentColor for the colour's hex RGB, and paint renders that text over the whole item with the
 * colour's alpha as the painter's opacity.
 */
#include "ui/icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace {

QByteArray source(const QString &name)
{
    static QHash<QString, QByteArray> sources;
    const auto it = sources.constFind(name);
    if (it != sources.cend())
        return *it;
    // A missing file is cached as empty text, so a bad name is looked up in resources only once.
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    sources.insert(name, text);
    return text;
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

QByteArray Icon::svg(const QString &name, const QColor &color)
{
    // HexRgb writes #rrggbb with no alpha; replace acts on the returned copy, so the cache keeps
    // the untouched text.
    return source(name).replace("currentColor", color.name(QColor::HexRgb).toLatin1());
}

void Icon::paint(QPainter *painter)
{
    // The renderer is built anew on each paint. Empty or unparsable text leaves the item blank.
    QSvgRenderer renderer(svg(_name, _color));
    if (!renderer.isValid())
        return;
    // The SVG takes the colour without its alpha; the painter adds it.
    painter->setOpacity(_color.alphaF());
    renderer.render(painter, QRectF(0, 0, width(), height()));
}
