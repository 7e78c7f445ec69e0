/*
 * Keeps at most one pending update as an optional record: show fills it, later and download empty
 * it. Each change emits changed, and so does each change of language passed on from the text
 * holder, so the dialog rereads open, mandatory, title and notes. Later is refused for a forced
 * update, while download closes in every case.
 */
#include "ui/settings/update_prompt.h"

#include "platform/url_opener.h"
#include "state/app_text_holder.h"

#include <QUrl>

UpdatePrompt::UpdatePrompt(AppTextHolder *text, UrlOpener *opener, QObject *parent)
    : QObject(parent)
    , _text(text)
    , _opener(opener)
{
    // Title and fallback notes are built in the current language, so a language switch must
    // refresh them while the dialog is open.
    connect(text, &AppTextHolder::changed, this, &UpdatePrompt::changed);
}

QString UpdatePrompt::title() const
{
    if (!_info)
        return {};
    const QString version = _info->version;
    return _text->state().pick(QStringLiteral("发现新版本 v") + version,
                               QStringLiteral("New version v") + version +
                                   QStringLiteral(" available"));
}

QString UpdatePrompt::notes() const
{
    if (!_info)
        return {};
    // Release notes from the check are shown as given; the generic text stands in only when they
    // are empty.
    if (!_info->releaseNotes.isEmpty())
        return _info->releaseNotes;
    return _text->state().pick(
        QStringLiteral("本次更新修复了一些问题并提升了稳定性,建议尽快更新。"),
        QStringLiteral("This update includes fixes and stability improvements."));
}

void UpdatePrompt::show(AppUpdateInfo info)
{
    _info = std::move(info);
    emit changed();
}

void UpdatePrompt::later()
{
    // A forced update ignores later, so Esc and a click beside the dialog leave it on screen.
    if (!_info || _info->forceUpdate)
        return;
    _info.reset();
    emit changed();
}

void UpdatePrompt::download()
{
    if (!_info)
        return;
    const std::optional<QString> address = platformDownloadUrl(_info->downloadUrls);
    // Without an address, an empty one or a URL opener, nothing opens, but the dialog still closes
    // below, mandatory or not.
    if (address && !address->isEmpty() && _opener) {
        // Only a well-formed https address leaves the app.
        const QUrl url(*address, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            _opener->open(url);
    }
    _info.reset();
    emit changed();
}
