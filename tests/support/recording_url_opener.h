#pragma once

#include "platform/url_opener.h"

#include <QList>

// A URL opener for tests: remembers every address it was asked to open.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};
