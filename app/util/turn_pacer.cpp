#include "util/turn_pacer.h"

#include <QCoroTimer>
#include <algorithm>

using namespace std::chrono_literals;

QCoro::Task<> nextTurn()
{
    co_await QCoro::sleepFor(0ms);
}

TurnPacer::TurnPacer(int perTurn)
    : _perTurn(std::max(perTurn, 1))
{
    _countReset.setSingleShot(true);
    _countReset.setInterval(0);
    QObject::connect(&_countReset, &QTimer::timeout, [this] { _used = 0; });
}

QCoro::Task<> TurnPacer::admit()
{
    TurnPacer *self = this;
    // The count's reset was queued before any waiter's timer, so a waiter
    // finds the count emptied when its turn comes.
    while (self->_used >= self->_perTurn)
        co_await nextTurn();
    if (self->_used++ == 0)
        self->_countReset.start();
}
