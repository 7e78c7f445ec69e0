/*
 * Turns backend devices into ready-to-draw rows and builds the texts around them: each row's menu,
 * the confirmation before a force logout or clear, the trimmed rename value and a failure toast.
 * Every text is chosen between Chinese and English by the app language. The menu keys tie these
 * together, so a menu entry, its confirmation and its failure toast all use the same action label.
 */
#include "ui/account/device_rows.h"

#include "ui/account/device_text.h"

namespace {

QString pick(AppLang lang, const char16_t *zh, const char16_t *en)
{
    // Any language other than zh gets English.
    return QString::fromUtf16(lang == AppLang::zh ? zh : en);
}

QString actionLabel(bool clear, AppLang lang)
{
    return clear ? pick(lang, u"清除登录信息", u"Clear login info")
                 : pick(lang, u"强制退出", u"Force logout");
}

QString renameLabel(AppLang lang)
{
    return pick(lang, u"重命名", u"Rename");
}

} // namespace

namespace DeviceRows {

DeviceRow make(const Device &device, const QString &localId, const QDateTime &now, AppLang lang)
{
    DeviceRow row;
    row.uuid = device.uuid;
    row.name = device.name;
    row.displayName = DeviceText::displayName(device);
    // An empty local id never matches, so while the id is unknown no row is this device and every
    // row offers sign-out and clear.
    row.thisDevice = !localId.isEmpty() && device.uuid == localId;
    row.computer = DeviceText::isComputer(device.platformKind());
    row.online = device.online;
    // Example: an offline iOS device on client version 1.4.0, last seen three hours ago, gets "iOS
    // · 1.4.0 · Last online 3h ago"; an online one stops after the version.
    QStringList parts{DeviceText::platformLabel(device.platformKind())};
    if (!device.clientVersion.isEmpty())
        parts << device.clientVersion;
    if (!device.online)
        parts << pick(lang, u"最后在线", u"Last online") + QLatin1Char(' ') +
                     DeviceText::relativeTime(device.lastSeen, now, lang);
    row.detail = parts.join(QStringLiteral(" · "));
    row.statusText =
        device.online ? pick(lang, u"在线", u"Online") : pick(lang, u"离线", u"Offline");
    return row;
}

QList<DeviceMenuEntry> menu(const DeviceRow &row, AppLang lang)
{
    QList<DeviceMenuEntry> entries{{QStringLiteral("rename"), renameLabel(lang), false}};
    // This device's row offers only rename; of the two added entries only clear is flagged
    // destructive.
    if (!row.thisDevice) {
        entries.append({QStringLiteral("forceLogout"), actionLabel(false, lang), false});
        entries.append({QStringLiteral("clear"), actionLabel(true, lang), true});
    }
    return entries;
}

DeviceConfirmation confirmation(const DeviceRow &row, bool clear, AppLang lang)
{
    DeviceConfirmation confirm;
    confirm.action = actionLabel(clear, lang);
    // The display name sits in corner brackets in both languages, e.g. "Force logout「iPhone」".
    confirm.title = confirm.action + QStringLiteral("「") + row.displayName + QStringLiteral("」");
    confirm.body =
        clear ? pick(lang,
                     u"将从设备列表彻底移除此设备,并吊销其登录会话与数据面凭证。"
                     u"该设备需重新登录才能再次使用。",
                     u"This removes the device from the list entirely and revokes its "
                     u"login session and data-plane credential. The device must sign "
                     u"in again to be used.")
              : pick(lang, u"将吊销该设备的登录会话,它会被踢下线、需重新登录。设备仍保留在列表中。",
                     u"This revokes the device's login session — it will be kicked "
                     u"offline and must sign in again. The device stays in the list.");
    return confirm;
}

std::optional<QString> renameTo(const QString &typed)
{
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString failure(const QString &key, const QString &reason, AppLang lang)
{
    // Any key other than rename and clear, forceLogout included, is labelled as force logout.
    const QString action = key == QLatin1String("rename")
                               ? renameLabel(lang)
                               : actionLabel(key == QLatin1String("clear"), lang);
    return action + pick(lang, u"失败:", u" failed: ") + reason;
}

} // namespace DeviceRows
