#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The protocol buffers wire format, just enough to write the engine's
// control requests by hand and read its replies. Writing owns nothing but
// the output it appends to; reading never trusts its input: it refuses a
// message over a size cap, truncated fields, over-long varints and the
// group wire types, and it never copies the bytes it reads.
namespace ProtoWire {

// No reply of the control API comes near this; anything larger is refused.
inline constexpr qsizetype maxMessageBytes = 4 * 1024 * 1024;

enum class WireType : quint8 { Varint = 0, Fixed64 = 1, LengthDelimited = 2, Fixed32 = 5 };

void appendVarint(QByteArray &out, quint64 value);
void appendVarintField(QByteArray &out, quint32 number, quint64 value);
void appendBytesField(QByteArray &out, quint32 number, QByteArrayView value);
void appendStringField(QByteArray &out, quint32 number, const QString &value);

// One field as read: a varint or fixed value in number form, a
// length-delimited one as a view into the reader's input.
struct Field {
    quint32 number = 0;
    WireType type = WireType::Varint;
    quint64 value = 0;
    QByteArrayView bytes;
};

// Reads the fields of one message in order. next() yields nothing at the
// end and on malformed input; failed() tells the two apart.
class Reader {
public:
    explicit Reader(QByteArrayView message);

    std::optional<Field> next();
    bool failed() const { return _failed; }

private:
    std::optional<quint64> _varint();
    std::optional<QByteArrayView> _take(quint64 count);

    QByteArrayView _rest;
    bool _failed = false;
};

} // namespace ProtoWire
