#pragma once

#include "fake_backend.h"
#include "fuzz_input.h"

#include <array>

// A backend reply made from fuzz input: a status, a content type (one that
// servers send, or any printable text) and the rest as the body. Statuses
// without a body (1xx, 204, 304) are left out: the fake backend would send
// one anyway and the kept-alive connection would lose its framing.
inline FakeAnswer fuzzedReply(FuzzInput &input)
{
    static constexpr std::array<int, 10> statuses{200, 201, 400, 401, 403, 404, 409, 429, 500, 503};
    static const std::array<QByteArray, 7> types{"application/json",
                                                 "application/json; charset=utf-8",
                                                 "application/json; charset=\"UTF-16LE\"",
                                                 "text/plain",
                                                 "text/html; charset=ISO-8859-1",
                                                 "application/json; charset=x-unknown",
                                                 ""};
    const quint8 statusChoice = input.byte();
    int status = statusChoice < statuses.size() ? statuses.at(statusChoice)
                                                : 200 + int(input.number(2) % 400);
    if (status == 204 || status == 205 || status == 304)
        status = 200;
    const quint8 typeChoice = input.byte();
    QByteArray type = typeChoice < types.size() ? types.at(typeChoice) : input.shortText();
    for (char &c : type)
        c = c >= 0x20 && c < 0x7f ? c : '?';
    FakeAnswer answer = FakeAnswer::text(status, input.rest(), type);
    if (type.isEmpty())
        answer.headers.clear();
    return answer;
}
