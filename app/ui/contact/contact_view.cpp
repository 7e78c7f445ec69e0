/*
 * Backs the contact page from a fixed table of channels whose values are compiled in. The table
 * gives the list shown, the link opened and the text copied, each addressed by row index. Opening
 * turns a value into a checked https or mailto link for the opener and falls back to a toast.
 * Copying puts the raw value on the clipboard. Text changes are forwarded as changed so the email
 * row's localised name refreshes.
 */
#include "ui/contact/contact_view.h"

#include "contact_settings.h"
#include "l10n/app_text.h"
#include "platform/url_opener.h"
#include "state/app_text_holder.h"
#include "ui/controls/toast_center.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

namespace {

struct ChannelInfo {
    ContactView::Channel channel;
    const char *value;
    const char *icon;
};

// Row order here is the order in channels() and the index that open() and copy() take.
constexpr ChannelInfo channelInfos[] = {
    {ContactView::Channel::telegram, VELQUIN_CONTACT_TELEGRAM, "send"},
    {ContactView::Channel::line, VELQUIN_CONTACT_LINE, "message-circle"},
    {ContactView::Channel::email, VELQUIN_CONTACT_EMAIL, "mail"},
};

QString valueOf(const ChannelInfo &info)
{
    return QString::fromUtf8(info.value);
}

// The handle without its at sign, when it is made only of what the service allows.
std::optional<QString> handleOf(const QString &value, const QRegularExpression &allowed)
{
    // Only a leading at sign is removed: "@name" and "name" both give "name".
    const QString handle = value.startsWith(QLatin1Char('@')) ? value.mid(1) : value;
    if (!allowed.match(handle).hasMatch())
        return std::nullopt;
    return handle;
}

std::optional<QUrl> checked(const QUrl &url)
{
    // StrictMode parsing can yield an invalid URL; that counts as no link.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

ContactView::ContactView(AppTextHolder *text, UrlOpener *opener, ToastCenter *toast,
                         QObject *parent)
    : QObject(parent)
    , _text(text)
    , _opener(opener)
    , _toast(toast)
{
    connect(text, &AppTextHolder::changed, this, &ContactView::changed);
}

QVariantList ContactView::channels() const
{
    QVariantList list;
    for (const ChannelInfo &info : channelInfos) {
        // Telegram and LINE keep their own names; only the email row's name comes from the
        // localised text.
        const QString name = info.channel == Channel::telegram ? QStringLiteral("Telegram")
                             : info.channel == Channel::line   ? QStringLiteral("LINE")
                                                               : _text->state().contactEmail();
        list.append(QVariantMap{{QStringLiteral("name"), name},
                                {QStringLiteral("value"), valueOf(info)},
                                {QStringLiteral("highlighted"), info.channel == Channel::telegram},
                                {QStringLiteral("icon"), QString::fromLatin1(info.icon)}});
    }
    return list;
}

std::optional<QUrl> ContactView::linkOf(Channel channel, const QString &value)
{
    static const QRegularExpression telegramHandle(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    static const QRegularExpression lineId(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    // One address, nothing a mail program would read as more fields.
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9._+-]{1,64}@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
    switch (channel) {
    case Channel::telegram:
        if (const auto handle = handleOf(value, telegramHandle))
            return checked(QUrl(QStringLiteral("https://t.me/") + *handle, QUrl::StrictMode));
        return std::nullopt;
    case Channel::line:
        // handleOf strips a leading at sign and the id pattern forbids one, so exactly one encoded
        // at sign (%40) precedes the id.
        if (const auto id = handleOf(value, lineId))
            return checked(
                QUrl(QStringLiteral("https://line.me/R/ti/p/%40") + *id, QUrl::StrictMode));
        return std::nullopt;
    case Channel::email:
        if (value.size() <= 254 && address.match(value).hasMatch())
            return checked(QUrl(QStringLiteral("mailto:") + value, QUrl::StrictMode));
        return std::nullopt;
    }
    return std::nullopt;
}

void ContactView::open(int row)
{
    // A row outside the table does nothing, not even a toast.
    if (row < 0 || row >= int(std::size(channelInfos)))
        return;
    const ChannelInfo &info = channelInfos[row];
    const auto link = linkOf(info.channel, valueOf(info));
    // No link, no opener, or an opener that reports failure all fall through to the toast.
    if (link && _opener && _opener->open(*link))
        return;
    _toast->show(_text->state().pick(QStringLiteral("无法打开链接，请复制后手动联系"),
                                     QStringLiteral("Could not open the link; copy it instead")));
}

void ContactView::copy(int row)
{
    if (row < 0 || row >= int(std::size(channelInfos)))
        return;
    const QString value = valueOf(channelInfos[row]);
    QGuiApplication::clipboard()->setText(value);
    _toast->show(_text->state().pick(QStringLiteral("已复制 "), QStringLiteral("Copied ")) + value);
}
