// The account records (/v1/me, /v1/me/devices, /v1/usage, and the token
// replies of sign-in with their device-limit notice) from a reply with any
// content type: the body decoded by its charset, read as a JSON object, and
// every record read from it and from the lists it holds. Only DecodeError
// may come out.

#include "fuzz_input.h"
#include "models/device.h"
#include "models/me.h"
#include "models/usage_point.h"
#include "services/auth_tokens.h"
#include "services/http_transport.h"
#include "util/decode_error.h"

#include <QJsonArray>

namespace {

template<typename Read>
void readRecord(Read read)
{
    try {
        read();
    } catch (const DecodeError &) {
    }
}

template<typename Read>
void readEach(const QJsonObject &json, const char *key, Read read)
{
    const QJsonArray list = json.value(QLatin1String(key)).toArray();
    for (const QJsonValue &element : list)
        readRecord([&] { read(element.toObject()); });
}

void readDevice(const QJsonObject &json)
{
    const Device device = Device::fromJson(json);
    device.platformKind();
}

void readUsage(const QJsonObject &json)
{
    UsagePoint::fromJson(json).gbTotal();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray contentType = input.shortText();
    const HttpResponse response{200, contentType, input.rest()};
    QJsonObject json;
    try {
        json = response.jsonObject();
    } catch (const DecodeError &) {
        return 0;
    }
    readRecord([&] { Me::fromJson(json); });
    readRecord([&] { AuthTokens::fromJson(json); });
    readRecord([&] { readDevice(json); });
    readRecord([&] { readUsage(json); });
    readEach(json, "devices", readDevice);
    readEach(json, "points", readUsage);
    return 0;
}
