#pragma once

#include <QObject>

enum class ThemeMode { system, light, dark };

// The theme mode of this run (follow the system at every start; not stored)
// and the system's own appearance, which decides while the mode follows it;
// the system's request for more contrast holds in every mode.
class ThemeModeHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    ThemeMode state() const { return _mode; }
    bool systemDark() const { return _systemDark; }
    bool highContrast() const { return _highContrast; }
    // The appearance in force.
    bool isDark() const
    {
        return _mode == ThemeMode::dark || (_mode == ThemeMode::system && _systemDark);
    }

    void set(ThemeMode mode);
    void setSystemDark(bool dark);
    void setSystemHighContrast(bool high);

signals:
    void changed();

private:
    ThemeMode _mode = ThemeMode::system;
    bool _systemDark = false;
    bool _highContrast = false;
};
