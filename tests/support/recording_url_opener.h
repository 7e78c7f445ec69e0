#pragma once

#include "platform/url_opener.h"

#include <QList>

// A URL opener for tests: remembers every address it was asked to open, and
// can be told to fail, as a system without a browser does.
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return !refuse;
    }

    QList<QUrl> opened;
    bool refuse = false;
};
