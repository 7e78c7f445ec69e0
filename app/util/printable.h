#pragma once

#include <QString>

// The text with every control character (and the line and paragraph
// separators) replaced by a visible escape such as "\x0A", so that a value
// from outside cannot break or forge a line of output.
QString printable(const QString &text);
