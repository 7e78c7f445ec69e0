#pragma once

#include "l10n/app_text.h"
#include "models/device.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One row of the devices screen, ready to draw.
struct DeviceRow {
    QString uuid;
    QString displayName;
    // The current name, the rename dialog's starting text (empty when none).
    QString name;
    bool thisDevice = false;
    bool computer = false;
    bool online = false;
    // Platform, client version and, when offline, the last time seen.
    QString detail;
    QString statusText;

    bool operator==(const DeviceRow &) const = default;
};

// One entry of a row's menu; key is "rename", "forceLogout" or "clear".
struct DeviceMenuEntry {
    QString key;
    QString label;
    bool destructive = false;

    bool operator==(const DeviceMenuEntry &) const = default;
};

// The confirmation asked before signing a device out or clearing it.
struct DeviceConfirmation {
    QString title;
    QString body;
    QString action;

    bool operator==(const DeviceConfirmation &) const = default;
};

namespace DeviceRows {

// localId is empty while this device's id is not known yet.
DeviceRow make(const Device &device, const QString &localId, const QDateTime &now, AppLang lang);
// Every device can be renamed; other devices can also be signed out or cleared.
QList<DeviceMenuEntry> menu(const DeviceRow &row, AppLang lang);
DeviceConfirmation confirmation(const DeviceRow &row, bool clear, AppLang lang);
// The name to send, or nothing when only blanks were given.
std::optional<QString> renameTo(const QString &typed);
// What a toast says when the action of a menu key failed, with the reason
// (the server's message) after it.
QString failure(const QString &key, const QString &reason, AppLang lang);

} // namespace DeviceRows
