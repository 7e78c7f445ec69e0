#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// A fuzzer's bytes read as a run of small choices and texts. Past the end
// every read yields zero or nothing, so every input is a valid one.
class FuzzInput {
public:
    FuzzInput(const uint8_t *data, size_t size)
        : _bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }

    bool atEnd() const { return _at >= _bytes.size(); }

    quint8 byte() { return atEnd() ? 0 : quint8(_bytes.at(_at++)); }

    // count bytes, little end first.
    quint64 number(int count)
    {
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
            value |= quint64(byte()) << (8 * i);
        return value;
    }

    // A text of up to 255 bytes, its length first.
    QByteArray shortText() { return take(byte()); }

    QByteArray take(qsizetype count)
    {
        const QByteArray part = _bytes.mid(_at, count);
        _at += part.size();
        return part;
    }

    QByteArray rest() { return take(_bytes.size() - _at); }

private:
    QByteArray _bytes;
    qsizetype _at = 0;
};
