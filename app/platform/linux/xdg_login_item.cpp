/*
 * Manages an autostart desktop entry whose path is fixed at construction from the XDG config
 * directory and the lower-cased app name. setEnabled(true) builds the Exec value with execValue
 * and writes the whole entry through QSaveFile. setEnabled(false) removes the file, and isEnabled
 * only checks that the file exists.
 */
#include "platform/linux/xdg_login_item.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString autostartDir()
{
    // $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart");
}

} // namespace

XdgLoginItem::XdgLoginItem(const QString &appName, const QString &launcherPath)
    : _appName(appName)
    , _launcherPath(launcherPath)
    , _entryPath(autostartDir() + QLatin1Char('/') + appName.toLower() + QStringLiteral(".desktop"))
{
}

std::optional<QString> XdgLoginItem::execValue(const QString &path)
{
    // A relative path is refused, and so is any control character, such as a newline that would
    // end the Exec line.
    if (!QDir::isAbsolutePath(path))
        return std::nullopt;
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    // Quoting first: inside double quotes ", `, $ and \ take a backslash.
    QString quoted;
    // e.g. /opt/a$b becomes /opt/a\$b here, then /opt/a\\$b after the string escaping below, and
    // is returned inside double quotes.
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // A literal % would start a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Then the escaping of every string value, which readers undo first.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool XdgLoginItem::setEnabled(bool enabled)
{
    if (!enabled)
        return !QFileInfo::exists(_entryPath) || QFile::remove(_entryPath);
    const auto exec = execValue(_launcherPath);
    // mkpath creates the autostart directory when it is missing and also succeeds when it already
    // exists.
    if (!exec || !QDir().mkpath(QFileInfo(_entryPath).path()))
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(_appName, *exec);
    QSaveFile file(_entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(entry.toUtf8());
    // commit replaces the entry only when the whole write succeeded; otherwise the previous file
    // stays.
    return file.commit();
}

bool XdgLoginItem::isEnabled() const
{
    return QFileInfo::exists(_entryPath);
}

std::unique_ptr<LoginItem> makeSystemLoginItem(const QString &appName, const QString &appDir)
{
    // The launcher is expected under a fixed file name inside appDir.
    return std::make_unique<XdgLoginItem>(appName, appDir + QStringLiteral("/velquin-launchling"));
}
