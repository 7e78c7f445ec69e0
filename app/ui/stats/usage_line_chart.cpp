/*
 * Draws the usage line chart on a QQuickPaintedItem. paint asks UsageChartGeometry::compute for
 * every position. It then draws from back to front: grid lines, grid values, the shaded area, the
 * line, the dots and the date labels that spacedDateLabels keeps. The setters store a value only
 * when it differs, and the constructor ties every change signal to update(), so each change is
 * followed by a repaint.
 */
#include "ui/stats/usage_line_chart.h"

#include "ui/stats/usage_chart_geometry.h"
#include "ui/theme/velquin_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double labelPixels = 9;
constexpr double areaOpacity = 0.22;

QFont labelFont()
{
    // A monospaced face keeps the figures tabular.
    QFont font = VelquinFonts::jetBrainsMono();
    font.setPixelSize(int(labelPixels));
    return font;
}

} // namespace

UsageLineChart::UsageLineChart(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // update() only schedules a repaint, so a change of values, labels or any colour property is
    // drawn on the next frame.
    connect(this, &UsageLineChart::valuesChanged, this, [this] { update(); });
    connect(this, &UsageLineChart::labelsChanged, this, [this] { update(); });
    connect(this, &UsageLineChart::colorsChanged, this, [this] { update(); });
}

void UsageLineChart::setValues(const QList<qreal> &values)
{
    // An equal list returns early, so rebinding the same values emits nothing and causes no
    // repaint.
    if (values == _values)
        return;
    _values = values;
    emit valuesChanged();
}

void UsageLineChart::setLabels(const QStringList &labels)
{
    if (labels == _labels)
        return;
    _labels = labels;
    emit labelsChanged();
}

void UsageLineChart::paint(QPainter *painter)
{
    // The geometry is planned for the width less a bleed on each side. With width 300 and bleed 10
    // it plans for 280, and the translate below moves its x 0 to item x 10.
    const UsageChartGeometry geometry =
        UsageChartGeometry::compute(_values, _labels, width() - 2 * _bleed, height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(_bleed, 0);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    painter->setFont(font);

    painter->setPen(QPen(_gridColor, 1));
    for (double y : geometry.gridYs)
        painter->drawLine(QPointF(geometry.plotLeft, y), QPointF(geometry.plotRight, y));
    painter->setPen(_labelColor);
    for (const ChartLabel &label : geometry.gridLabels) {
        const double w = metrics.horizontalAdvance(label.text);
        // Grid values are right-aligned on label.x, so the text box starts at x − w. Its height is
        // the 9-pixel size plus 4.
        painter->drawText(QRectF(label.x - w, label.top, w, labelPixels + 4),
                          Qt::AlignRight | Qt::AlignTop, label.text);
    }
    // Without points only the grid and its values are drawn. The path code below starts from
    // points.first(), which needs at least one point.
    if (geometry.points.isEmpty())
        return;

    // The area starts at the bottom left of the plot, runs through every point and ends at the
    // bottom right, so closing it runs along the zero line.
    QPainterPath area(QPointF(geometry.plotLeft, geometry.plotBottom));
    for (const QPointF &point : geometry.points)
        area.lineTo(point);
    area.lineTo(QPointF(geometry.plotRight, geometry.plotBottom));
    area.closeSubpath();
    QLinearGradient shade(0, geometry.plotTop, 0, geometry.plotBottom);
    QColor top = _lineColor;
    // The top stop is 22% of the line colour's own alpha, so a line colour at alpha 0.5 gives
    // 0.11. The bottom stop fades to fully transparent.
    top.setAlphaF(float(areaOpacity * _lineColor.alphaF()));
    QColor bottom = _lineColor;
    bottom.setAlphaF(0);
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    painter->fillPath(area, shade);

    QPainterPath line(geometry.points.first());
    for (qsizetype i = 1; i < geometry.points.size(); ++i)
        line.lineTo(geometry.points.at(i));
    painter->strokePath(line, QPen(_lineColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    painter->setPen(Qt::NoPen);
    // Each dot is two discs: first a disc in the dot colour whose radius is dotHalo (1.4) larger,
    // then the line-coloured disc on top. dotRadii.at(i) needs at least one radius per point.
    for (qsizetype i = 0; i < geometry.points.size(); ++i) {
        const double r = geometry.dotRadii.at(i);
        painter->setBrush(_dotColor);
        painter->drawEllipse(geometry.points.at(i), r + UsageChart::dotHalo,
                             r + UsageChart::dotHalo);
        painter->setBrush(_lineColor);
        painter->drawEllipse(geometry.points.at(i), r, r);
    }

    painter->setPen(_labelColor);
    // The widths are measured with the same font that draws the labels, so spacedDateLabels tests
    // for overlap in drawn units.
    QList<double> widths;
    for (const ChartLabel &label : geometry.dateLabels)
        widths.append(metrics.horizontalAdvance(label.text));
    for (const ChartLabel &label : geometry.spacedDateLabels(widths)) {
        const double w = metrics.horizontalAdvance(label.text);
        // Date labels are centred on label.x, so the box starts half the text width to the left.
        painter->drawText(QRectF(label.x - w / 2, label.top, w, labelPixels + 4),
                          Qt::AlignHCenter | Qt::AlignTop, label.text);
    }
}
