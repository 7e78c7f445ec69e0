#pragma once

#include "platform/url_opener.h"

#include <QList>

// Remembers every address it was asked to open and opens none.
class RecordingUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }

    QList<QUrl> opened;
};
