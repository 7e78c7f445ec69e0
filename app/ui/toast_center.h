#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// Where views and C++ code ask for a short notice over the window. The main
// window's toast host draws every request for `duration`; there is no queue,
// so notices that overlap in time are drawn at the same place.
class ToastCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(int duration READ duration CONSTANT)

public:
    explicit ToastCenter(std::chrono::milliseconds duration, QObject *parent = nullptr)
        : QObject(parent)
        , _duration(duration)
    {
    }

    int duration() const { return int(_duration.count()); }

    Q_INVOKABLE void show(const QString &text) { emit shown(text); }

signals:
    void shown(const QString &text);

private:
    std::chrono::milliseconds _duration;
};
