#pragma once

#include <QString>

// Whether host names this machine only ("localhost", 127.0.0.0/8, ::1):
// plain http to it never crosses a network.
bool isLoopbackHost(const QString &host);
