/*
 * Classifies code points by Unicode category and escapes the matching ones. It works on whole code
 * points, so a surrogate pair is judged as one character.
 */
#include "control_text.h"

#include <QList>

bool isControlCharacter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool hasControlCharacters(QStringView text)
{
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(),
                       [](uint c) { return isControlCharacter(c); });
}

QString escapeControlCharacters(QStringView text)
{
    QString out;
    out.reserve(text.size());
    const QList<uint> codePoints = text.toUcs4();
    for (const uint c : codePoints) {
        if (c == '\\')
            out += QStringLiteral("\\\\");
        else if (!isControlCharacter(c))
            out += QStringView(QChar::fromUcs4(c));
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u{%1}").arg(c, 4, 16, QLatin1Char('0'));
    }
    return out;
}
