#pragma once

#include <QtGlobal>

// Tells work that waited whether it has been overtaken. Whoever starts a piece
// of work takes next() (or current(), to join the round under way) and, after
// each wait, publishes only while isCurrent(token). Moving on (next() without
// starting anything) drops everything begun before. Check the owner is alive
// first: the generation lives inside it.
class Generation {
public:
    using Token = quint64;

    Token next() { return ++_current; }
    Token current() const { return _current; }
    bool isCurrent(Token token) const { return token == _current; }

private:
    Token _current = 0;
};
