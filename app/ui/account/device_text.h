#pragma once

#include "l10n/app_text.h"
#include "models/device.h"

#include <QDateTime>
#include <QString>
#include <optional>

// How devices are named in lists, in both languages.
namespace DeviceText {

// "iOS", "Android", "Windows", "macOS", "Linux", or "—" for anything else.
QString platformLabel(DevicePlatform platform);
// The device's name, or its platform label when the name is empty.
QString displayName(const Device &device);
// Computers get a computer icon; phones and unknown platforms a handset.
bool isComputer(DevicePlatform platform);
// Whole minutes, hours or days from then to now, truncated: "just now",
// "5 min ago", "3h ago", "2d ago" (Chinese "刚刚", "5 分钟前", "3 小时前",
// "2 天前"). A time in the future is "just now"; no time is "Never logged in".
QString relativeTime(const std::optional<QDateTime> &then, const QDateTime &now, AppLang lang);

} // namespace DeviceText
