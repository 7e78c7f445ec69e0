#pragma once

#include <QLoggingCategory>

// What the engine hosts say, for the diagnostic log.
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
