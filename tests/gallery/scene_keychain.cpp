/*
 * While held, a read waits for released(). Writes and removals go straight to the in-memory
 * values.
 */
#include "scene_keychain.h"

#include <QCoroSignal>
#include <QPointer>

QCoro::Task<std::optional<QString>> SceneKeychain::read(QString key)
{
    if (_held) {
        QPointer<SceneKeychain> self(this);
        co_await qCoro(this, &SceneKeychain::released);
        // The keychain may be destroyed during the wait; the read then yields nothing.
        if (!self)
            co_return std::nullopt;
    }
    co_return co_await values.read(key);
}

QCoro::Task<> SceneKeychain::write(QString key, QString value)
{
    return values.write(std::move(key), std::move(value));
}

QCoro::Task<> SceneKeychain::remove(QString key)
{
    return values.remove(std::move(key));
}

void SceneKeychain::release()
{
    _held = false;
    emit released();
}
