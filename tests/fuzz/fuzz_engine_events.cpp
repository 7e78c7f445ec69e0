// What the engine reports, as the bridge reads it: any value, of any type
// and nesting, including those that cannot cross a channel, sent on the
// status and the statistics channel, then mapped, decoded and formatted as
// the controller and the log do.

#include "bridge/vpn_bridge.h"
#include "fuzz_app.h"
#include "fuzz_input.h"
#include "platform/channels/channel_messenger.h"

#include <QDateTime>
#include <array>
#include <bit>

namespace {

ChannelMessenger *messenger = nullptr;

QString keyFrom(FuzzInput &input)
{
    static const std::array<QString, 8> known{
        QStringLiteral("uploadBytes"),    QStringLiteral("downloadBytes"),
        QStringLiteral("uploadSpeed"),    QStringLiteral("downloadSpeed"),
        QStringLiteral("urltestResults"), QStringLiteral("tag"),
        QStringLiteral("delayMs"),        QStringLiteral("status")};
    const quint8 choice = input.byte();
    return choice < known.size() ? known.at(choice) : QString::fromUtf8(input.shortText());
}

QVariant valueFrom(FuzzInput &input, int depth);

template<typename Map>
Map mapFrom(FuzzInput &input, int count, int depth)
{
    Map map;
    for (int i = 0; i < count; ++i) {
        const QString key = keyFrom(input);
        map.insert(key, valueFrom(input, depth - 1));
    }
    return map;
}

// Each value is a size (used by lists and maps, and only above the depth
// limit), a type and what the type needs.
QVariant valueFrom(FuzzInput &input, int depth)
{
    const quint8 size = input.byte();
    const int count = depth > 0 ? size % 6 : 0;
    switch (input.byte() % 14) {
    case 0:
        return {};
    case 1:
        return input.byte() % 2 == 1;
    case 2:
        return qint64(input.number(8));
    case 3:
        // Any double, infinities and NaNs too.
        return std::bit_cast<double>(input.number(8));
    case 4:
        return QString::fromUtf8(input.shortText());
    case 5: {
        static const std::array<QString, 5> texts{
            QStringLiteral("off"), QStringLiteral("connecting"), QStringLiteral("on"),
            QStringLiteral("error"), QStringLiteral("ON")};
        return texts.at(input.byte() % texts.size());
    }
    case 6: {
        QVariantList list;
        for (int i = 0; i < count; ++i)
            list.append(valueFrom(input, depth - 1));
        return list;
    }
    case 7:
    case 8:
        return mapFrom<QVariantMap>(input, count, depth);
    case 9:
        return mapFrom<QVariantHash>(input, count, depth);
    case 10:
        return quint64(input.number(8));
    case 11:
        return std::bit_cast<float>(quint32(input.number(4)));
    case 12:
        return QStringList{QString::fromUtf8(input.shortText())};
    default:
        // Types no channel carries.
        return input.byte() % 2 == 1 ? QVariant(input.shortText())
                                     : QVariant(QDateTime::fromSecsSinceEpoch(0));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ensureApplication(argc, argv);
    messenger = new ChannelMessenger;
    auto *bridge = new VpnNativeBridge(messenger);
    QObject::connect(bridge, &VpnBridge::statusChanged, [](VpnStatus status) { toString(status); });
    QObject::connect(bridge, &VpnBridge::statsReceived, [](const VpnStatsEvent &event) {
        event.toString();
        for (const UrltestResult &result : event.urltestResults)
            result.toString();
    });
    QObject::connect(bridge, &VpnBridge::statsError, [](const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    for (int events = 0; events < 8 && !input.atEnd(); ++events) {
        const bool stats = input.byte() % 2 == 1;
        messenger->sendEvent(stats ? VpnNativeBridge::statsChannel : VpnNativeBridge::statusChannel,
                             valueFrom(input, 3));
    }
    QCoreApplication::processEvents();
    return 0;
}
