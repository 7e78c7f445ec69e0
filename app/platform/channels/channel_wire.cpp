/*
 * Turns channel values into length-prefixed CBOR frames and back. frame canonicalises the value
 * with StandardCodec, converts it to CBOR with toCbor and prefixes the encoded length. FrameReader
 * buffers incoming bytes, and next peels off one frame at a time, checks that its body is exactly
 * one CBOR value and converts it back with fromCbor, which accepts only the types toCbor produces.
 * Any refused frame records a reason in _why and empties the buffer, which stops all further
 * reading.
 */
#include "platform/channels/channel_wire.h"

#include "platform/channels/standard_codec.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

namespace ChannelWire {

namespace {

constexpr qsizetype headerSize = 4;

std::optional<QCborValue> toCbor(const QVariant &value, int depth)
{
    // The root is depth 0, so values may nest down to depth maxDepth (16); one level more and the
    // whole conversion is refused.
    if (depth > maxDepth)
        return std::nullopt;
    if (!value.isValid() || value.isNull())
        return QCborValue(nullptr);
    // Only canonical types are expected here, since frame runs StandardCodec::canonical first; any
    // other type is refused.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QVariantList: {
        QCborArray array;
        for (const QVariant &element : value.toList()) {
            auto item = toCbor(element, depth + 1);
            if (!item)
                return std::nullopt;
            array.append(*item);
        }
        return QCborValue(array);
    }
    case QMetaType::QVariantMap: {
        QCborMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            auto item = toCbor(it.value(), depth + 1);
            if (!item)
                return std::nullopt;
            map.insert(it.key(), *item);
        }
        return QCborValue(map);
    }
    default:
        return std::nullopt;
    }
}

std::optional<QVariant> fromCbor(const QCborValue &value, int depth)
{
    if (depth > maxDepth)
        return std::nullopt;
    switch (value.type()) {
    case QCborValue::Null:
        return QVariant();
    case QCborValue::False:
    case QCborValue::True:
        return QVariant(value.toBool());
    case QCborValue::Integer:
        return QVariant(qint64(value.toInteger()));
    case QCborValue::Double:
        return QVariant(value.toDouble());
    case QCborValue::String:
        return QVariant(value.toString());
    case QCborValue::Array: {
        QVariantList list;
        const QCborArray array = value.toArray();
        for (const QCborValue &element : array) {
            auto item = fromCbor(element, depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case QCborValue::Map: {
        QVariantMap map;
        const QCborMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            // Non-text keys and repeated keys are refused, since a QVariantMap keyed by text could
            // hold neither.
            if (!it.key().isString() || map.contains(it.key().toString()))
                return std::nullopt;
            auto item = fromCbor(it.value(), depth + 1);
            if (!item)
                return std::nullopt;
            map.insert(it.key().toString(), *item);
        }
        return QVariant(map);
    }
    default:
        // Byte strings, tags, undefined and simple values: no channel carries them.
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> frame(const QVariant &value)
{
    const auto canonical = StandardCodec::canonical(value);
    if (!canonical)
        return std::nullopt;
    const auto cbor = toCbor(*canonical, 0);
    if (!cbor)
        return std::nullopt;
    const QByteArray body = cbor->toCbor();
    // The same limit FrameReader::next checks, so a reader accepts any frame this writes: a body
    // of exactly maxFrame bytes passes both.
    if (body.size() > maxFrame)
        return std::nullopt;
    QByteArray framed(headerSize, Qt::Uninitialized);
    // The length goes big end first into the four header bytes; e.g. a 5-byte body gets the header
    // 00 00 00 05.
    qToBigEndian(quint32(body.size()), framed.data());
    return framed + body;
}

void FrameReader::append(const QByteArray &bytes)
{
    // After a failure incoming bytes are dropped, so the buffer stays empty.
    if (!failed())
        _buffer.append(bytes);
}

std::optional<QVariant> FrameReader::next()
{
    if (failed() || _buffer.size() < headerSize)
        return std::nullopt;
    // The header is read as soon as four bytes are present, so an oversized length is refused
    // before its body arrives.
    const quint32 length = qFromBigEndian<quint32>(_buffer.constData());
    if (length > quint32(maxFrame)) {
        _why = QStringLiteral("frame too large");
        _buffer.clear();
        return std::nullopt;
    }
    // Incomplete frame: the bytes stay buffered and a later call, after more bytes arrive, tries
    // again.
    if (_buffer.size() < headerSize + qsizetype(length))
        return std::nullopt;
    const QByteArray body = _buffer.mid(headerSize, length);
    // Consumed before decoding, so each whole frame leaves the buffer whether or not it decodes.
    _buffer.remove(0, headerSize + length);
    QCborStreamReader reader(body);
    const QCborValue value = QCborValue::fromCbor(reader);
    // The offset check rejects a body with bytes left after its first value, as well as any
    // decoding error.
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != body.size()) {
        _why = QStringLiteral("frame is not one CBOR value");
        _buffer.clear();
        return std::nullopt;
    }
    auto decoded = fromCbor(value, 0);
    if (!decoded) {
        _why = QStringLiteral("frame holds a value no channel carries");
        _buffer.clear();
        return std::nullopt;
    }
    return decoded;
}

} // namespace ChannelWire
