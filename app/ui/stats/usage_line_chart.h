#pragma once

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The two-week chart: grid, shaded area, line, dots and labels, drawn from
// UsageChartGeometry. Repaints only when its values, labels, colours or size
// change; a screen reader reads the text alternative the page gives it.
class UsageLineChart : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(QStringList labels READ labels WRITE setLabels NOTIFY labelsChanged)
    Q_PROPERTY(QColor lineColor MEMBER _lineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor gridColor MEMBER _gridColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor labelColor MEMBER _labelColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor dotColor MEMBER _dotColor NOTIFY colorsChanged)
    // Room on each side for the labels at the ends, which stand half outside
    // the chart's own width: the chart is drawn this far inside the item.
    Q_PROPERTY(qreal bleed MEMBER _bleed NOTIFY colorsChanged)

public:
    explicit UsageLineChart(QQuickItem *parent = nullptr);

    QList<qreal> values() const { return _values; }
    void setValues(const QList<qreal> &values);
    QStringList labels() const { return _labels; }
    void setLabels(const QStringList &labels);

    void paint(QPainter *painter) override;

signals:
    void valuesChanged();
    void labelsChanged();
    void colorsChanged();

private:
    QList<qreal> _values;
    QStringList _labels;
    QColor _lineColor;
    QColor _gridColor;
    QColor _labelColor;
    QColor _dotColor;
    qreal _bleed = 0;
};
