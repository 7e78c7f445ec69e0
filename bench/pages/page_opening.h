#pragma once

#include <QJsonObject>
#include <QString>

// Opens one page of the real main window's home shell from the sidebar, as
// a person does some time after the home page came up, and prints one line:
// the first open's time to its first frame, split into making the page and
// the frame, then the median and worst of later opens, in milliseconds.
int runPageOpening(const QString &page, const QJsonObject &catalogue);
