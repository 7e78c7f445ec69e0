#pragma once

#include <QString>
#include <QStringView>

// Characters that steer a terminal or reorder what it shows rather than
// being shown: C0 and C1 controls, DEL, format characters such as the
// direction overrides (U+202E) and the line and paragraph separators.
bool isControlCharacter(char32_t c);
bool hasControlCharacters(QStringView text);

// text with each such character written as \xNN or \u{NNNN}, and each
// backslash doubled, so one printed line stays one line of plain text.
QString escapeControlCharacters(QStringView text);
