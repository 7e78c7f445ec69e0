#pragma once

#include <QtGlobal>

// Established TCP connections whose local end is 127.0.0.1:port, as the
// kernel's table (/proc/net/tcp) lists them, whoever owns them.
int establishedOn(quint16 port);
