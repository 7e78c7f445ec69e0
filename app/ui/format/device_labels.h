#pragma once

#include "l10n/app_text.h"
#include "models/device.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// How long ago a moment was, in whole minutes, hours or days (each truncated):
// "刚刚" / "just now" under a minute (a moment in the future too), then
// "5 分钟前" / "5 min ago", up to 23 hours "3 小时前" / "3h ago", beyond that
// "2 天前" / "2d ago".
QString relativeTime(const QDateTime &moment, const QDateTime &now, const AppText &text);

// The device's name, or its platform's name when it has none ("—" when the
// platform is unknown).
QString deviceDisplayName(const Device &device);

// "在线" / "Online"; "最后在线 " / "Last online " and the relative time of
// the last sighting; "离线" / "Offline" when it was never seen.
QString deviceStatusLine(const Device &device, const QDateTime &now, const AppText &text);

// The icon of the device's platform: a phone, a desktop, a laptop, or a
// generic device.
QString devicePlatformIcon(DevicePlatform platform);

// The other device (not localId) seen longest ago, one never seen first;
// among equals the first in list order. Nothing when there is no other device.
std::optional<QString> leastRecentlyUsed(const QList<Device> &devices, const QString &localId);
