#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The ring inside the connect button. Off: short dashes in the track colour.
// Connecting: a faint full circle with an arc of 1.6 radians that starts at
// progress × 2π. On: a full circle. Repaints only when what it shows changes.
class ConnectRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // ConnectionView.Phase: 0 off, 1 connecting, 2 on.
    Q_PROPERTY(int phase READ phase WRITE setPhase NOTIFY phaseChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY trackColorChanged)
    Q_PROPERTY(QColor arcColor READ arcColor WRITE setArcColor NOTIFY arcColorChanged)

public:
    explicit ConnectRing(QQuickItem *parent = nullptr);

    int phase() const { return _phase; }
    void setPhase(int phase);
    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    QColor trackColor() const { return _trackColor; }
    void setTrackColor(const QColor &color);
    QColor arcColor() const { return _arcColor; }
    void setArcColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void phaseChanged();
    void progressChanged();
    void trackColorChanged();
    void arcColorChanged();

private:
    int _phase = 0;
    qreal _progress = 0;
    QColor _trackColor{0xE6, 0xDF, 0xD3};
    QColor _arcColor{Qt::white};
};
