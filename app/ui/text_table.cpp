/*
 * Wraps one language's AppText so that views can read its texts.
 */
#include "ui/text_table.h"

TextTable::TextTable(const AppText &text, QObject *parent)
    : QObject(parent)
    , _text(text)
{
}
