#pragma once

#include "models/usage_point.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppText;

// One figure of a period card: "12.3" "GB" "↓ Download".
struct StatMetric {
    Q_GADGET
    QML_VALUE_TYPE(statMetric)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString unit MEMBER unit CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)

public:
    QString value;
    QString unit;
    QString label;

    bool operator==(const StatMetric &) const = default;
};

// A period's label and its figures.
struct PeriodCard {
    Q_GADGET
    QML_VALUE_TYPE(periodCard)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QList<StatMetric> metrics MEMBER metrics CONSTANT)

public:
    QString label;
    QList<StatMetric> metrics;

    bool operator==(const PeriodCard &) const = default;
};

// Sums over the most recent daily points of a series.
struct UsageSums {
    qint64 bytesDown = 0;
    qint64 bytesUp = 0;
    qint64 minutes = 0;

    bool operator==(const UsageSums &) const = default;
};

namespace UsageFigures {

// Below 2^30 bytes in MB, from there in GB, with one decimal: {"1024.0", "MB"}.
std::pair<QString, QString> formatBytes(qint64 bytes);
// Minutes as hours with one decimal: 90 gives "1.5".
QString hoursText(qint64 minutes);
// Over the last n points (all of them when there are n or fewer).
UsageSums sumLast(const QList<UsagePoint> &points, int n);
// Download, upload and duration of the last n points, labelled in the text's language.
QList<StatMetric> metricsFor(const QList<UsagePoint> &points, int n, const AppText &text);
// "This month" (30 points), "This week" (7), "Today" (1).
QList<PeriodCard> periodCards(const QList<UsagePoint> &points, const AppText &text);

} // namespace UsageFigures
