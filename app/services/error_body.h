#pragma once

#include "services/http_response.h"

#include <QString>
#include <optional>

// What the JSON object of an error reply says. The keys are read one by one
// in a fixed order: a missing or null key is skipped, and a value of the
// wrong type ends the reading, so it and every key after it count as
// missing. A body that is not a JSON object says nothing.
struct ErrorBody {
    std::optional<QString> code;
    std::optional<qint64> maxDevices;
    std::optional<QString> messageZh;
    std::optional<QString> messageEn;

    // "message_zh", then "message_en".
    static ErrorBody messages(const HttpResponse &response);
    // "code", "max_devices", "message_zh", then "message_en". The device
    // limit is cut toward zero and held within the 64-bit range.
    static ErrorBody withCode(const HttpResponse &response);
};
