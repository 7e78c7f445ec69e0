#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// A text placed on the chart: a grid value (right edge at x) or a date
// (centred on x), with its top at top.
struct ChartLabel {
    QString text;
    double x = 0;
    double top = 0;

    bool operator==(const ChartLabel &) const = default;
};

// Where everything of the two-week chart goes in a drawing area of a given
// size. The plot spans x from 30 to width - 6 and y from 8 (the scale's
// maximum) to height - 16 (zero).
struct UsageChartGeometry {
    // The largest value, 1 when there is none or it is not above 0.
    double scaleMax = 1;
    double plotLeft = 30;
    double plotRight = 0;
    double plotTop = 8;
    double plotBottom = 0;
    // The three grid lines (top, middle, bottom) and their values.
    QList<double> gridYs;
    QList<ChartLabel> gridLabels;
    QList<QPointF> points;
    // Dot radius per point: the last one is larger.
    QList<double> dotRadii;
    QList<ChartLabel> dateLabels;

    static UsageChartGeometry compute(const QList<double> &values, const QStringList &dates,
                                      double width, double height);

    // The date labels as drawn, given each one's text width: each keeps
    // clear of the grid values' column on the left and of the area's right
    // edge, and a label that would touch the next one is left out (the last
    // label always stands), so narrow charts never overprint dates.
    QList<ChartLabel> spacedDateLabels(const QList<double> &textWidths) const;
};

namespace UsageChart {

constexpr double height = 138;
// The least room between two labels, and between a date and the grid values.
constexpr double labelGap = 6;
constexpr double dotHalo = 1.4;

// "2024-03-05" as "3/5": a text of exactly three parts separated by "-"
// shows month/day with leading zeros dropped (a part that is not a number
// as written); any other text as it is.
QString monthDay(const QString &date);

} // namespace UsageChart
