/*
 * Copies a QVariant into the channel's canonical form by recursing through lists and maps,
 * widening every integer to qint64 and every real to double. The first element anywhere that
 * cannot cross makes the whole result empty.
 */
#include "platform/channels/standard_codec.h"

#include <QVariantList>
#include <QVariantMap>

namespace StandardCodec {

namespace {

// Shared by QVariantMap and QVariantHash; copying a hash into a QVariantMap puts its keys in
// sorted order.
template<typename Map>
std::optional<QVariant> canonicalMap(const Map &map)
{
    QVariantMap copy;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        auto value = canonical(it.value());
        if (!value)
            return std::nullopt;
        copy.insert(it.key(), *value);
    }
    return QVariant(copy);
}

} // namespace

std::optional<QVariant> canonical(const QVariant &value)
{
    // Invalid and null variants both become the invalid QVariant, which is how null is carried.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // These types always fit in qint64, so they are widened without a check; e.g. a UInt 3
        // becomes qint64 3.
        return QVariant(value.toLongLong());
    // e.g. 2^63 - 1 is kept while 2^63 is refused.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Larger than a signed 64-bit integer cannot be carried exactly.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return QVariant(value.toLongLong());
    // Float is widened to double, so both ends see one real type.
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString:
        return value;
    // A string list is rebuilt element by element as a QVariantList of strings.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList copy;
        const QVariantList list = value.toList();
        copy.reserve(list.size());
        for (const QVariant &element : list) {
            auto item = canonical(element);
            if (!item)
                return std::nullopt;
            copy.append(*item);
        }
        return QVariant(copy);
    }
    case QMetaType::QVariantMap:
        return canonicalMap(value.toMap());
    case QMetaType::QVariantHash:
        return canonicalMap(value.toHash());
    // Every type not listed above is refused.
    default:
        return std::nullopt;
    }
}

} // namespace StandardCodec
