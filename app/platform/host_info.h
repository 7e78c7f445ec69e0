#pragma once

#include <QString>

// The application's version ("1.2.3") as the build was made.
QString packageVersion();

// The name of the installed desktop entry, without ".desktop".
QString desktopAppId();

// This computer's host name as the system reports it; "" when it cannot.
QString localHostName();
