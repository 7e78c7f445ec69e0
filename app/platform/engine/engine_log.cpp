/*
 * Defines the "velquin.engine" logging category used by every engine host.
 */
#include "platform/engine/engine_log.h"

Q_LOGGING_CATEGORY(lcEngine, "velquin.engine")
