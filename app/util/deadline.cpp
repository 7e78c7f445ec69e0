/*
 * Sets finished before emitting done, so listeners already see the flag set.
 */
#include "util/deadline.h"

void DeadlineRace::finish()
{
    finished = true;
    emit done();
}
