/*
 * Walks the text one UTF-16 unit at a time and swaps each control character, line separator or
 * paragraph separator for an escape with upper-case hex digits.
 */
#include "util/printable.h"

namespace {

bool breaksOutput(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

QString hex(QChar c, int digits)
{
    return QString::number(c.unicode(), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!breaksOutput(c))
            out.append(c);
        else if (c.unicode() < 0x100)
            out.append(QStringLiteral("\\x") + hex(c, 2));
        else
            out.append(QStringLiteral("\\u") + hex(c, 4));
    }
    return out;
}
