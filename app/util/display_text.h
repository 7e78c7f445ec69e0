#pragma once

#include <QString>

// Text from outside as it may be shown: every control character (line
// breaks, escapes, NUL) becomes a blank, so it can neither break a line of
// the view nor steer a terminal or a notification.
QString withoutControls(QString text);
