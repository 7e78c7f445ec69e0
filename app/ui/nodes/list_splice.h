#pragma once

#include <QList>
#include <algorithm>

// Where two keyed lists differ, as one stretch: the rows before `first` and
// the rows after the stretch have the same keys in the same order. A model
// that replaces its rows through this moves only what really changed, so a
// view over it keeps its place.
struct ListSplice {
    qsizetype first = 0;
    // Old rows first .. first + removed - 1 go ...
    qsizetype removed = 0;
    // ... and new rows first .. first + inserted - 1 take their place.
    qsizetype inserted = 0;

    bool operator==(const ListSplice &) const = default;
};

template<typename Key>
ListSplice spliceBetween(const QList<Key> &before, const QList<Key> &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {head, before.size() - head - tail, after.size() - head - tail};
}

// Calls report(first, last) once per run of consecutive numbers in rows
// (ascending): one dataChanged per run instead of one per row.
template<typename Report>
void forEachRun(const QList<int> &rows, Report report)
{
    qsizetype start = 0;
    while (start < rows.size()) {
        qsizetype end = start;
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        report(rows.at(start), rows.at(end));
        start = end + 1;
    }
}
