/*
 * Turns a usage series into chart coordinates. compute scales the values to the largest one and
 * lays out three gridlines, one point and dot per value, and a thinned set of date labels.
 * spacedDateLabels then drops date labels that would overlap once their measured text widths are
 * known.
 */
#include "ui/stats/usage_chart_geometry.h"

#include <algorithm>

namespace {

constexpr double labelRight = 25;
constexpr double gridLabelRise = 5;
constexpr double dateLabelBelow = 13;
constexpr double dotRadius = 2.6;
constexpr double lastDotRadius = 3.6;

// Drops leading zeros, so "07" gives "7"; a part that is not a number stays as written.
QString numberOrAsWritten(const QString &part)
{
    bool ok = false;
    const int number = part.toInt(&ok);
    return ok ? QString::number(number) : part;
}

} // namespace

QString UsageChart::monthDay(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    // Text that does not split into exactly three parts on '-' is returned unchanged.
    if (parts.size() != 3)
        return date;
    return numberOrAsWritten(parts.at(1)) + QLatin1Char('/') + numberOrAsWritten(parts.at(2));
}

UsageChartGeometry UsageChartGeometry::compute(const QList<double> &values,
                                               const QStringList &dates, double width,
                                               double height)
{
    UsageChartGeometry geometry;
    if (!values.isEmpty())
        geometry.scaleMax = *std::max_element(values.cbegin(), values.cend());
    // An empty or all-zero series scales to 1, which keeps the division below defined.
    if (geometry.scaleMax <= 0)
        geometry.scaleMax = 1;
    geometry.plotRight = width - 6;
    geometry.plotBottom = height - 16;
    const double plotHeight = height - 24;

    const double top = geometry.plotTop;
    geometry.gridYs = {top, top + plotHeight / 2, top + plotHeight};
    const QList<double> gridValues = {geometry.scaleMax, geometry.scaleMax / 2, 0};
    for (int i = 0; i < 3; ++i)
        geometry.gridLabels.append({QString::number(gridValues.at(i), 'f', 1), labelRight,
                                    geometry.gridYs.at(i) - gridLabelRise});

    const qsizetype n = values.size();
    // The points spread evenly across the width minus 36. For example, width 336 with 14 values
    // gives a step of 300/13, about 23.1; a single value sits at plotLeft.
    const double step = n > 1 ? (width - 36) / double(n - 1) : 0;
    for (qsizetype i = 0; i < n; ++i) {
        // Inverted, so the largest value touches the top gridline and 0 touches the bottom one.
        geometry.points.append(QPointF(geometry.plotLeft + double(i) * step,
                                       top + (1 - values.at(i) / geometry.scaleMax) * plotHeight));
        geometry.dotRadii.append(i == n - 1 ? lastDotRadius : dotRadius);
    }

    if (n > 0) {
        // Labels every ceil(n/4)-th point: 14 values give every 4, so indices 0, 4, 8 and 12 get
        // labels, plus 13 as the last.
        const qsizetype every = std::max<qsizetype>(1, (n + 3) / 4);
        auto label = [&](qsizetype i) {
            geometry.dateLabels.append({UsageChart::monthDay(dates.value(i)),
                                        geometry.points.at(i).x(), height - dateLabelBelow});
        };
        for (qsizetype i = 0; i < n; i += every)
            label(i);
        if ((n - 1) % every != 0)
            label(n - 1);
    }
    return geometry;
}

QList<ChartLabel> UsageChartGeometry::spacedDateLabels(const QList<double> &textWidths) const
{
    // Labels are placed by their centres; a clamped one moves inwards.
    const double leftmost = labelRight + UsageChart::labelGap;
    const double rightmost = plotRight + 6;
    QList<ChartLabel> placed;
    double nextLeft = rightmost + UsageChart::labelGap;
    // Walks from the right, so the last label is always kept. An earlier label is dropped when its
    // right edge plus the gap reaches past the left edge of the label kept after it.
    for (qsizetype i = dateLabels.size() - 1; i >= 0; --i) {
        const double w = textWidths.value(i);
        ChartLabel label = dateLabels.at(i);
        label.x = std::max(leftmost + w / 2, std::min(label.x, rightmost - w / 2));
        if (!placed.isEmpty() && label.x + w / 2 + UsageChart::labelGap > nextLeft)
            continue;
        nextLeft = label.x - w / 2;
        placed.prepend(label);
    }
    return placed;
}
