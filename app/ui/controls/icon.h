#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An icon of the bundled set (qrc:/icons/<name>.svg, outline icons drawn
// with currentColor) in a colour. Each icon is drawn from its SVG once per
// size, as a mask the colour fills: a colour that moves with the appearance
// repaints without parsing the SVG again.
class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit Icon(QQuickItem *parent = nullptr);

    QString name() const { return _name; }
    void setName(const QString &name);
    QColor color() const { return _color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

    // The icon at the size in device pixels, in the colour (its alpha
    // included); transparent for an unknown name.
    static QImage picture(const QString &name, const QSize &pixels, const QColor &color);

signals:
    void nameChanged();
    void colorChanged();

private:
    QString _name;
    QColor _color = Qt::black;
};
