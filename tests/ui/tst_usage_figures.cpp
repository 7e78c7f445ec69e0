/*
 * Tests for the pure number-to-text and chart-layout helpers behind the stats page. UsageFigures
 * turns byte counts and minutes into one-decimal strings, sums the most recent points and builds
 * the localized period cards. UsageChart::monthDay shortens ISO dates for labels.
 * UsageChartGeometry::compute turns values and dates for a given width and height into grid lines,
 * point positions, dot radii and date labels, and spacedDateLabels then thins and shifts those
 * labels so they neither overlap nor leave the area. Expected coordinates are worked from a
 * 138-high chart whose plot runs from y 8 to 122.
 */
#include "l10n/app_text.h"
#include "ui/stats/usage_chart_geometry.h"
#include "ui/stats/usage_figures.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Twenty days, day i with i MiB down, 2i MiB up and 10i minutes.
QList<UsagePoint> twentyDays()
{
    // Day i scales linearly, so sums over any run are simple arithmetic series: days 1 to 20 give
    // 210.
    QList<UsagePoint> points;
    for (int i = 1; i <= 20; ++i)
        points.append({QStringLiteral("2024-11-%1").arg(i, 2, 10, QLatin1Char('0')),
                       2 * i * 1048576LL, i * 1048576LL, 10LL * i});
    return points;
}

QList<double> xsOf(const QList<QPointF> &points)
{
    QList<double> xs;
    for (const QPointF &point : points)
        xs.append(point.x());
    return xs;
}

QStringList textsOf(const QList<ChartLabel> &labels)
{
    QStringList texts;
    for (const ChartLabel &label : labels)
        texts.append(label.text);
    return texts;
}

} // namespace

class TestUsageFigures : public QObject {
    Q_OBJECT

private slots:
    void formatBytes_data();
    void formatBytes();
    void hours_data();
    void hours();
    void periodsSumTheMostRecentPoints();
    void noPointsReadZero();
    void monthDay_data();
    void monthDay();
    void chartWithoutPointsDrawsTheGridOfScaleOne();
    void chartWithOnePoint();
    void chartWithFourteenPoints();
    void chartScaleAndPointHeights();
    void dateLabelsKeepClearOfEachOther_data();
    void dateLabelsKeepClearOfEachOther();
};

void TestUsageFigures::formatBytes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::newRow("zero") << qint64(0) << u"0.0"_s << u"MB"_s;
    QTest::newRow("one and a half MiB") << qint64(1572864) << u"1.5"_s << u"MB"_s;
    // One byte below a GiB stays in MB, even though 1023.999… MiB rounds to 1024.0 when formatted.
    QTest::newRow("just below a GiB") << qint64(1073741823) << u"1024.0"_s << u"MB"_s;
    QTest::newRow("one GiB") << qint64(1073741824) << u"1.0"_s << u"GB"_s;
    // 5 GiB plus half a GiB reads 5.5 with the unit GB.
    QTest::newRow("large") << qint64(5) * 1073741824 + 536870912 << u"5.5"_s << u"GB"_s;
}

void TestUsageFigures::formatBytes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, value);
    QFETCH(QString, unit);
    const auto [shownValue, shownUnit] = UsageFigures::formatBytes(bytes);
    QCOMPARE(shownValue, value);
    QCOMPARE(shownUnit, unit);
}

void TestUsageFigures::hours_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << u"0.0"_s;
    QTest::newRow("ninety") << qint64(90) << u"1.5"_s;
    // 100 minutes is 1.666… hours, shown rounded to one decimal as 1.7.
    QTest::newRow("rounded") << qint64(100) << u"1.7"_s;
    QTest::newRow("a day") << qint64(1440) << u"24.0"_s;
}

void TestUsageFigures::hours()
{
    QFETCH(qint64, minutes);
    QFETCH(QString, text);
    QCOMPARE(UsageFigures::hoursText(minutes), text);
}

void TestUsageFigures::periodsSumTheMostRecentPoints()
{
    const QList<UsagePoint> points = twentyDays();
    // This month covers all 20 points, this week the last 7, today the last.
    QCOMPARE(UsageFigures::sumLast(points, 30),
             (UsageSums{210 * 1048576LL, 420 * 1048576LL, 2100}));
    // The last seven days are 14 to 20, and 14 + 15 + … + 20 = 119.
    QCOMPARE(UsageFigures::sumLast(points, 7), (UsageSums{119 * 1048576LL, 238 * 1048576LL, 1190}));
    QCOMPARE(UsageFigures::sumLast(points, 1), (UsageSums{20 * 1048576LL, 40 * 1048576LL, 200}));

    const QList<PeriodCard> en = UsageFigures::periodCards(points, AppText::of(AppLang::en));
    QCOMPARE(en.size(), 3);
    QCOMPARE(en.at(0).label, QStringLiteral("This month"));
    QCOMPARE(en.at(1).label, QStringLiteral("This week"));
    QCOMPARE(en.at(2).label, QStringLiteral("Today"));
    // Week durations are 1190 minutes, and 1190 / 60 = 19.83, shown as 19.8 h.
    QCOMPARE(en.at(1).metrics, (QList<StatMetric>{{u"119.0"_s, u"MB"_s, u"↓ Download"_s},
                                                  {u"238.0"_s, u"MB"_s, u"↑ Upload"_s},
                                                  {u"19.8"_s, u"h"_s, u"Duration"_s}}));
    const QList<PeriodCard> zh = UsageFigures::periodCards(points, AppText::of(AppLang::zh));
    QCOMPARE(zh.at(0).label, QStringLiteral("本月"));
    // Today holds day 20 only, with 200 minutes, and 200 / 60 gives 3.3 h.
    QCOMPARE(zh.at(2).metrics, (QList<StatMetric>{{u"20.0"_s, u"MB"_s, u"↓ 下行"_s},
                                                  {u"40.0"_s, u"MB"_s, u"↑ 上行"_s},
                                                  {u"3.3"_s, u"h"_s, u"使用时长"_s}}));
}

void TestUsageFigures::noPointsReadZero()
{
    // Every card is checked, whatever the count, and each zero reads in MB and h.
    for (const PeriodCard &card : UsageFigures::periodCards({}, AppText::of(AppLang::en))) {
        QCOMPARE(card.metrics.at(0).value, QStringLiteral("0.0"));
        QCOMPARE(card.metrics.at(0).unit, QStringLiteral("MB"));
        QCOMPARE(card.metrics.at(2).value, QStringLiteral("0.0"));
        QCOMPARE(card.metrics.at(2).unit, QStringLiteral("h"));
    }
}

void TestUsageFigures::monthDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("label");
    QTest::newRow("leading zeros dropped") << u"2024-03-05"_s << u"3/5"_s;
    QTest::newRow("december") << u"2024-12-01"_s << u"12/1"_s;
    // A non-numeric part is kept as written; only numeric parts lose leading zeros.
    QTest::newRow("part not a number") << u"2024-xx-07"_s << u"xx/7"_s;
    // Anything other than exactly three dash-separated parts is returned unchanged.
    QTest::newRow("two parts") << u"03-05"_s << u"03-05"_s;
    QTest::newRow("four parts") << u"2024-03-05-1"_s << u"2024-03-05-1"_s;
    QTest::newRow("no separator") << u"yesterday"_s << u"yesterday"_s;
    QTest::newRow("empty") << u""_s << u""_s;
}

void TestUsageFigures::monthDay()
{
    QFETCH(QString, date);
    QFETCH(QString, label);
    QCOMPARE(UsageChart::monthDay(date), label);
}

void TestUsageFigures::chartWithoutPointsDrawsTheGridOfScaleOne()
{
    const auto geometry = UsageChartGeometry::compute({}, {}, 400, 138);
    QCOMPARE(geometry.scaleMax, 1.0);
    // The plot spans y 8 to 122 (114 high), and the middle grid line sits halfway at 65.
    QCOMPARE(geometry.gridYs, (QList<double>{8, 65, 122}));
    QCOMPARE(textsOf(geometry.gridLabels), (QStringList{u"1.0"_s, u"0.5"_s, u"0.0"_s}));
    // Grid labels are right-aligned to x 25 and sit 5 above their line (65 − 5 = 60).
    QCOMPARE(geometry.gridLabels.at(1).x, 25.0);
    QCOMPARE(geometry.gridLabels.at(1).top, 60.0);
    // The plot's right edge is 6 inside the width: 400 − 6 = 394.
    QCOMPARE(geometry.plotRight, 394.0);
    QVERIFY(geometry.points.isEmpty());
    QVERIFY(geometry.dateLabels.isEmpty());

    // All-zero values keep the scale at one.
    QCOMPARE(UsageChartGeometry::compute({0, 0}, {u"a"_s, u"b"_s}, 400, 138).scaleMax, 1.0);
}

void TestUsageFigures::chartWithOnePoint()
{
    const auto geometry = UsageChartGeometry::compute({2.5}, {u"2024-11-20"_s}, 400, 138);
    QCOMPARE(geometry.scaleMax, 2.5);
    // A single point sits at the left edge x 30, and at the top because it equals the scale
    // maximum.
    QCOMPARE(geometry.points, (QList<QPointF>{{30, 8}}));
    QCOMPARE(geometry.dotRadii, (QList<double>{3.6}));
    // Date labels hang 3 below the plot bottom: 122 + 3 = 125.
    QCOMPARE(geometry.dateLabels, (QList<ChartLabel>{{u"11/20"_s, 30, 125}}));
}

void TestUsageFigures::chartWithFourteenPoints()
{
    QList<double> values;
    QStringList dates;
    for (int i = 1; i <= 14; ++i) {
        values.append(i);
        dates.append(QStringLiteral("2024-12-%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    const auto geometry = UsageChartGeometry::compute(values, dates, 426, 138);
    // Step (426 - 36) / 13 = 30.
    QCOMPARE(xsOf(geometry.points).first(), 30.0);
    QCOMPARE(xsOf(geometry.points).at(1), 60.0);
    QCOMPARE(xsOf(geometry.points).last(), 420.0);
    // Radii grow toward the newest point, from 2.6 at the first to 3.6 at the last.
    QCOMPARE(geometry.dotRadii.first(), 2.6);
    QCOMPARE(geometry.dotRadii.last(), 3.6);
    // Every 4th point from the first (1, 5, 9, 13), then the last (14).
    QCOMPARE(textsOf(geometry.dateLabels),
             (QStringList{u"12/1"_s, u"12/5"_s, u"12/9"_s, u"12/13"_s, u"12/14"_s}));
    // The second label belongs to point 5: 30 + 4 × 30 = 150.
    QCOMPARE(geometry.dateLabels.at(1).x, 150.0);
    QCOMPARE(geometry.dateLabels.last().x, 420.0);
    QCOMPARE(geometry.dateLabels.last().top, 125.0);
}

void TestUsageFigures::chartScaleAndPointHeights()
{
    // The page charts the last 14 of 20 points: days 7 to 20.
    QList<double> values;
    QStringList dates;
    for (const UsagePoint &point : twentyDays().last(14)) {
        values.append(point.gbTotal());
        dates.append(point.date);
    }
    const auto geometry = UsageChartGeometry::compute(values, dates, 400, 138);
    QCOMPARE(geometry.points.size(), 14);
    // Totals grow with the day number, so day 20 is the maximum and sets the scale.
    QCOMPARE(geometry.scaleMax, values.last());
    QCOMPARE(geometry.points.last().y(), 8.0);
    // Day 7 holds 7/20 of the maximum: 8 + (1 - 0.35) * 114.
    QCOMPARE(geometry.points.first().y(), 8 + 0.65 * 114);
    QCOMPARE(textsOf(geometry.dateLabels),
             (QStringList{u"11/7"_s, u"11/11"_s, u"11/15"_s, u"11/19"_s, u"11/20"_s}));
    // The top grid label shows the scale maximum with one decimal.
    QCOMPARE(textsOf(geometry.gridLabels).first(), QString::number(values.last(), 'f', 1));
}

void TestUsageFigures::dateLabelsKeepClearOfEachOther_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<double>("firstX");
    QTest::addColumn<double>("lastX");

    // Every label is 27 wide here. The first never reaches into the grid
    // values' column (right edge 25, then the gap of 6); the last stays
    // inside the area.
    const QStringList five{u"12/1"_s, u"12/5"_s, u"12/9"_s, u"12/13"_s, u"12/14"_s};
    // The first label is centred at 25 + 6 + 27 / 2 = 44.5, and the last at 600 − 27 / 2 = 586.5,
    // so it ends at the edge.
    QTest::newRow("wide: all five") << 14 << 600.0 << five << 44.5 << 586.5;
    // At a phone's width the last two would overprint: the one before the
    // last gives way.
    QTest::newRow("narrow: 12/13 gives way")
        << 14 << 326.0 << QStringList{u"12/1"_s, u"12/5"_s, u"12/9"_s, u"12/14"_s} << 44.5 << 312.5;
    QTest::newRow("one point") << 1 << 400.0 << QStringList{u"12/1"_s} << 44.5 << 44.5;
    // Two labels need at least 27 plus the gap between centres, which does not fit in 60, so only
    // the last is kept, centred at 60 − 13.5 = 46.5.
    QTest::newRow("no room for two") << 2 << 60.0 << QStringList{u"12/2"_s} << 46.5 << 46.5;
}

void TestUsageFigures::dateLabelsKeepClearOfEachOther()
{
    QFETCH(int, points);
    QFETCH(double, width);
    QFETCH(QStringList, shown);
    QFETCH(double, firstX);
    QFETCH(double, lastX);

    QList<double> values;
    QStringList dates;
    for (int i = 1; i <= points; ++i) {
        values.append(i);
        dates.append(QStringLiteral("2024-12-%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    const auto geometry = UsageChartGeometry::compute(values, dates, width, 138);
    // Every label gets the same measured width of 27, matching the numbers in the data rows.
    const QList<double> widths(geometry.dateLabels.size(), 27);
    const QList<ChartLabel> placed = geometry.spacedDateLabels(widths);
    QCOMPARE(textsOf(placed), shown);
    QCOMPARE(placed.first().x, firstX);
    QCOMPARE(placed.last().x, lastX);
    for (qsizetype i = 1; i < placed.size(); ++i)
        QVERIFY2(placed.at(i).x - placed.at(i - 1).x >= 27 + UsageChart::labelGap,
                 qPrintable(placed.at(i).text));
    // Spacing moves labels sideways only; their top is left as computed.
    QCOMPARE(placed.last().top, geometry.dateLabels.last().top);
}

QTEST_GUILESS_MAIN(TestUsageFigures)
#include "tst_usage_figures.moc"
