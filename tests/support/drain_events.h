#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>

// Runs the event loop until no queued call is left: everything posted before,
// and everything that posts again in turn (a reply that resumes a coroutine
// that calls on), has been delivered. Each round posts a sentinel behind what
// is queued; a round that delivered no queued call besides ends it. The
// sentinel that ends a check that something did not happen; a timer or a
// socket that has yet to fire is not covered.
inline void drainPostedEvents()
{
    class Sentinel : public QObject {
    public:
        QEventLoop loop;
        int queuedCalls = 0;

        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MetaCall)
                ++queuedCalls;
            return false;
        }
        bool event(QEvent *event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            loop.quit();
            return true;
        }
    } sentinel;
    QCoreApplication::instance()->installEventFilter(&sentinel);
    // Bounded, so that a chain that never ends stops the test instead of hanging it.
    for (int round = 0; round < 1000; ++round) {
        sentinel.queuedCalls = 0;
        QCoreApplication::postEvent(&sentinel, new QEvent(QEvent::User));
        sentinel.loop.exec();
        if (sentinel.queuedCalls == 0)
            return;
    }
    qFatal("the event queue never drained");
}
