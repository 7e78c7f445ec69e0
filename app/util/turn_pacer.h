#pragma once

#include <QCoroTask>
#include <QTimer>

// Resumes in a later turn of the event loop, after the work waiting now
// (a frame due among it): splits long work so that each part fits a frame.
QCoro::Task<> nextTurn();

// Spreads many starts over the event loop's turns, at most a given number
// in each, so that no frame waits for hundreds of them at once.
class TurnPacer {
public:
    explicit TurnPacer(int perTurn);

    // Returns at once while this turn has room, else in a later turn that has.
    QCoro::Task<> admit();

private:
    int _perTurn;
    int _used = 0;
    // Empties the count at the start of the next turn.
    QTimer _countReset;
};
