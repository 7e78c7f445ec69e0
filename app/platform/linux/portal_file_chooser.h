#pragma once

#include "platform/file_chooser.h"

#include <QDBusConnection>
#include <memory>

// The desktop portal's file chooser (org.freedesktop.portal.FileChooser),
// which every desktop draws in its own way, also around a sandbox. Where no
// portal answers, the fallback asks instead. Only a local file URL the
// portal hands back is taken. Owns the fallback; a question ends with the
// portal's response, or with a failed call.
class PortalFileChooser final : public FileChooser {
public:
    PortalFileChooser(QDBusConnection bus, std::unique_ptr<FileChooser> fallback);
    ~PortalFileChooser() override;

    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                 QLocale language) override;

    // The local path of the first URL of a portal's answer, if it is one.
    static std::optional<QString> localPathOf(const QStringList &uris);

private:
    static QCoro::Task<std::optional<QString>>
    _askFallback(FileChooser *fallback, QString title, QString suggestedName, QLocale language);

    QDBusConnection _bus;
    std::unique_ptr<FileChooser> _fallback;
    quint64 _requests = 0;
};
