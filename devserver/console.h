#pragma once

#include <QString>

// One line on standard output, stamped with the local time. Control
// characters in text are escaped, so outside text (a path, an e-mail) can
// neither forge a line nor steer the terminal. Callers never pass a token,
// password or sign-up secret other than the code itself.
void consoleLine(const QString &text);
