#include "ui/contact/contact_view.h"

#include "contact_settings.h"
#include "state/app_text_holder.h"

namespace {

QVariantMap channel(const QString &name, const char *value, bool highlighted, const char *icon)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("value"), QString::fromUtf8(value)},
            {QStringLiteral("highlighted"), highlighted},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

} // namespace

ContactView::ContactView(AppTextHolder *text, QObject *parent)
    : QObject(parent)
    , _text(text)
{
    connect(text, &AppTextHolder::changed, this, &ContactView::changed);
}

QVariantList ContactView::channels() const
{
    return {channel(QStringLiteral("Telegram"), VELQUIN_CONTACT_TELEGRAM, true, "send"),
            channel(QStringLiteral("LINE"), VELQUIN_CONTACT_LINE, false, "message-circle"),
            channel(_text->state().contactEmail(), VELQUIN_CONTACT_EMAIL, false, "mail")};
}
