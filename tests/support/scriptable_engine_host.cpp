/*
 * Takes over the VPN bridge's method channel on a ChannelMessenger. Every call is recorded in
 * calls, answered from the script set for its method, and then announced through called. A script
 * stays until it is replaced, so every later call of that method is treated the same way. Calls
 * scripted to get no answer keep their MethodReply in _waiting until answerWaiting or failWaiting
 * settles all of them at once. sendStatus and sendStats push test events out on the status and
 * statistics channels.
 */
#include "scriptable_engine_host.h"

#include "bridge/vpn_bridge.h"

ScriptableEngineHost::ScriptableEngineHost(ChannelMessenger *messenger, QObject *parent)
    : QObject(parent)
    , _messenger(messenger)
{
    _messenger->setMethodHandler(
        VpnNativeBridge::methodChannel,
        [this](const QString &method, const QVariant &arguments, const MethodReply &reply) {
            calls.append({method, arguments});
            // An unscripted method gets a default Script, whose kind is value with a null
            // QVariant, so it succeeds with null.
            const Script script = _scripts.value(method);
            switch (script.kind) {
            case Script::Kind::value:
                reply.success(script.value);
                break;
            case Script::Kind::error:
                reply.error(script.code, script.message);
                break;
            case Script::Kind::nothing:
                // The reply is kept, so the caller stays pending until the test settles it.
                _waiting.append(reply);
                break;
            }
            // Emitted after the call is recorded, so a slot on called already finds it in calls.
            emit called(method);
        });
}

ScriptableEngineHost::~ScriptableEngineHost()
{
    // Removes the handler, whose lambda captures this, so the messenger stops calling into this
    // host once it is gone.
    _messenger->setMethodHandler(VpnNativeBridge::methodChannel, {});
}

void ScriptableEngineHost::answerWith(const QString &method, const QVariant &value)
{
    _scripts.insert(method, {Script::Kind::value, value, {}, {}});
}

void ScriptableEngineHost::failWith(const QString &method, const QString &code,
                                    const QString &message)
{
    _scripts.insert(method, {Script::Kind::error, {}, code, message});
}

void ScriptableEngineHost::neverAnswer(const QString &method)
{
    _scripts.insert(method, {Script::Kind::nothing, {}, {}, {}});
}

void ScriptableEngineHost::answerWaiting(const QVariant &value)
{
    // The list is emptied before any reply goes out, so calls that arrive afterwards wait for a
    // later release.
    const auto waiting = std::exchange(_waiting, {});
    for (const MethodReply &reply : waiting)
        reply.success(value);
}

void ScriptableEngineHost::failWaiting(const QString &code, const QString &message)
{
    const auto waiting = std::exchange(_waiting, {});
    for (const MethodReply &reply : waiting)
        reply.error(code, message);
}

void ScriptableEngineHost::sendStatus(const QVariant &event)
{
    _messenger->sendEvent(VpnNativeBridge::statusChannel, event);
}

void ScriptableEngineHost::sendStats(const QVariant &event)
{
    _messenger->sendEvent(VpnNativeBridge::statsChannel, event);
}

QStringList ScriptableEngineHost::methods() const
{
    QStringList names;
    for (const Call &call : calls)
        names.append(call.method);
    return names;
}
