#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Channel values on a byte stream, for a host in another process. Each value
// is one frame: its length (4 bytes, big end first) and the value in CBOR.
// Only the values a channel carries cross (StandardCodec: null, bool, 64-bit
// integer, real, text, list, text-keyed map), nested at most maxDepth deep;
// a frame larger than maxFrame is refused before it is read.
namespace ChannelWire {

inline constexpr qsizetype maxFrame = 4 * 1024 * 1024;
inline constexpr int maxDepth = 16;

// The frame of a value, or nothing when the value cannot cross.
std::optional<QByteArray> frame(const QVariant &value);

// Reads frames off a stream as its bytes arrive. After a refused frame the
// stream is out of step for good: failed() stays true and nothing more is read.
class FrameReader {
public:
    void append(const QByteArray &bytes);
    // The next whole value in canonical form, or nothing when no whole frame
    // is there yet or the stream failed.
    std::optional<QVariant> next();
    bool failed() const { return !_why.isEmpty(); }
    QString why() const { return _why; }

private:
    QByteArray _buffer;
    QString _why;
};

} // namespace ChannelWire
