#pragma once

#include <QString>

class FakeBackend;

// The account every scene starts from: a signed-in user with three devices,
// a catalogue of eight nodes, a month of usage, an active session and no
// newer version. Scenes change single answers on top of it.
namespace SampleAccount {

inline const QString email = QStringLiteral("lin.wei@example.com");
inline const QString accessToken = QStringLiteral("gallery-access");
inline const QString refreshToken = QStringLiteral("gallery-refresh");
// The device the app runs on.
inline const QString deviceId = QStringLiteral("5b7c2f0e-8d41-4a9e-9c3b-1f6d2e8a7c40");
inline const QString appVersion = QStringLiteral("0.1.0");

// Standing answers for every route the client calls. Node probes connect to
// portForNodes, which must accept connections.
void answerOn(FakeBackend &backend, quint16 portForNodes);

} // namespace SampleAccount
