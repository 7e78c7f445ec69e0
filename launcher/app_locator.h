#pragma once

#include <QString>
#include <functional>

// Where the main application sits relative to this launcher: on Linux the
// executable "velquin" in the launcher's own folder; on macOS the bundle four
// path components above the launcher's own bundle.
QString locateMainApplication();

// Asks the system to open the application at path with arguments, in the
// background. done runs once the request has completed, failed or not.
void openApplication(const QString &path, const QStringList &arguments, std::function<void()> done);
