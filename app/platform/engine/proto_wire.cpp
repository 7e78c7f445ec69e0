/*
 * Writes and reads the protocol buffers wire encoding. Each append writes a tag varint (field
 * number shifted left by three, wire type in the low three bits), then a varint or a
 * length-prefixed byte run. The append functions check nothing. Reader narrows _rest as _varint
 * and _take consume bytes. Once _failed is set, every later next() returns nothing.
 */
#include "platform/engine/proto_wire.h"

namespace ProtoWire {

namespace {

constexpr int maxVarintBytes = 10;
// The largest field number the format allows; a tag naming a higher one fails the reader.
constexpr quint32 maxFieldNumber = (1u << 29) - 1;

void appendTag(QByteArray &out, quint32 number, WireType type)
{
    // For example, field 1 as a varint gives tag byte 0x08, and field 2 length-delimited gives
    // 0x12.
    appendVarint(out, (quint64(number) << 3) | quint64(type));
}

} // namespace

void appendVarint(QByteArray &out, quint64 value)
{
    // Writes seven bits per byte, lowest first, with the high bit set on all bytes but the last.
    // For example, 300 becomes 0xAC 0x02 and 0 becomes a single zero byte.
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

void appendVarintField(QByteArray &out, quint32 number, quint64 value)
{
    appendTag(out, number, WireType::Varint);
    appendVarint(out, value);
}

void appendBytesField(QByteArray &out, quint32 number, QByteArrayView value)
{
    appendTag(out, number, WireType::LengthDelimited);
    // The length is a byte count, so for a string it counts UTF-8 bytes, not QString characters.
    appendVarint(out, quint64(value.size()));
    out.append(value);
}

void appendStringField(QByteArray &out, quint32 number, const QString &value)
{
    appendBytesField(out, number, value.toUtf8());
}

// An input over 4 MiB starts out failed, so next() yields nothing and failed() is true.
Reader::Reader(QByteArrayView message)
    : _rest(message)
    , _failed(message.size() > maxMessageBytes)
{
}

std::optional<Field> Reader::next()
{
    // An empty _rest without _failed is the clean end of the message.
    if (_failed || _rest.isEmpty())
        return std::nullopt;
    const std::optional<quint64> tag = _varint();
    // A failed tag read gives number 0, which takes the failure branch; field number 0 is itself
    // invalid.
    const quint64 number = tag ? *tag >> 3 : 0;
    if (number == 0 || number > maxFieldNumber) {
        _failed = true;
        return std::nullopt;
    }
    Field field;
    field.number = quint32(number);
    std::optional<QByteArrayView> bytes;
    switch (*tag & 7) {
    case quint64(WireType::Varint): {
        field.type = WireType::Varint;
        const std::optional<quint64> value = _varint();
        if (!value)
            return std::nullopt;
        field.value = *value;
        return field;
    }
    case quint64(WireType::Fixed64):
        field.type = WireType::Fixed64;
        bytes = _take(8);
        break;
    case quint64(WireType::Fixed32):
        field.type = WireType::Fixed32;
        bytes = _take(4);
        break;
    case quint64(WireType::LengthDelimited): {
        field.type = WireType::LengthDelimited;
        const std::optional<quint64> length = _varint();
        if (!length)
            return std::nullopt;
        // The length stays 64-bit until _take compares it against what is left.
        bytes = _take(*length);
        if (!bytes)
            return std::nullopt;
        // A view into the caller's buffer, valid only while that buffer lives.
        field.bytes = *bytes;
        return field;
    }
    default:
        // Groups (3, 4) are long gone from the format; 6 and 7 never existed.
        _failed = true;
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;
    // Fixed values come little end first.
    for (qsizetype i = bytes->size() - 1; i >= 0; --i)
        field.value = (field.value << 8) | quint8(bytes->at(i));
    // For example, Fixed32 bytes 01 00 00 00 give value 1.
    return field;
}

std::optional<quint64> Reader::_varint()
{
    quint64 value = 0;
    // Running out of input before a byte with the high bit clear means the varint was truncated.
    for (int i = 0; i < maxVarintBytes && i < _rest.size(); ++i) {
        const quint8 byte = quint8(_rest.at(i));
        // The tenth byte holds only the 64th bit.
        if (i == maxVarintBytes - 1 && byte > 1)
            break;
        value |= quint64(byte & 0x7f) << (7 * i);
        if (!(byte & 0x80)) {
            // _rest moves only on success.
            _rest = _rest.sliced(i + 1);
            return value;
        }
    }
    _failed = true;
    return std::nullopt;
}

std::optional<QByteArrayView> Reader::_take(quint64 count)
{
    // Comparing as quint64 keeps a huge length from wrapping when it is narrowed.
    if (count > quint64(_rest.size())) {
        _failed = true;
        return std::nullopt;
    }
    const QByteArrayView taken = _rest.first(qsizetype(count));
    _rest = _rest.sliced(qsizetype(count));
    return taken;
}

} // namespace ProtoWire
