#pragma once

#include <QObject>
#include <memory>

// The system's appearance, light or dark, and whether it asks for more
// contrast, followed live. A system that says nothing, or prefers nothing,
// counts as light at the usual contrast.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool dark() const = 0;
    virtual bool highContrast() const { return false; }

signals:
    // Emitted on every change of dark(), with the new value.
    void darkChanged(bool dark);
    // Emitted on every change of highContrast(), with the new value.
    void highContrastChanged(bool high);
};

// The appearance of the system this build runs on, read now and followed
// from here on.
std::unique_ptr<SystemAppearance> makeSystemAppearance();
