#pragma once

#include "l10n/app_text.h"
#include "models/device.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The rules of the device-limit screen's tiles and of its "remove least
// recently used".
namespace DeviceTiles {

// "在线" / "Online"; "最后在线 " / "Last online " and the relative time of
// the last sighting; "离线" / "Offline" when it was never seen.
QString statusLine(const Device &device, const QDateTime &now, AppLang lang);

// The icon of the device's platform: a phone, a desktop, a laptop, or a
// generic device.
QString platformIcon(DevicePlatform platform);

// The other device (not localId) seen longest ago, one never seen first;
// among equals the first in list order. Nothing when there is no other device.
std::optional<QString> leastRecentlyUsed(const QList<Device> &devices, const QString &localId);

} // namespace DeviceTiles
