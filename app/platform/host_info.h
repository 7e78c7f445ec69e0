#pragma once

#include <QString>

// The application's version ("1.2.3") as the build was made.
QString packageVersion();

// This computer's host name as the system reports it; "" when it cannot.
QString localHostName();
