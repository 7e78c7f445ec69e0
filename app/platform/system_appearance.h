#pragma once

#include <QObject>
#include <memory>

// The system's appearance, light or dark, followed live. A system that says
// nothing, or prefers nothing, counts as light.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool dark() const = 0;

signals:
    // Emitted on every change of dark(), with the new value.
    void darkChanged(bool dark);
};

// The appearance of the system this build runs on, read now and followed
// from here on.
std::unique_ptr<SystemAppearance> makeSystemAppearance();
