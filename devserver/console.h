#pragma once

#include <QString>

// One line on standard output, stamped with the local time. Callers never
// pass a token, password or sign-up secret other than the code itself.
void consoleLine(const QString &text);
