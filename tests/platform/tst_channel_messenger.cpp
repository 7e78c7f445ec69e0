/*
 * Exercises ChannelMessenger by registering a method handler on one channel and invoking methods
 * on that same channel. Each call goes out through invokeMethod, into the handler, and back
 * through the MethodReply the handler is given. The cases cover how values are converted on the
 * way, when a reply resumes the caller, calls answered late or never, and values the channel
 * cannot carry. Results are read through awaitTask and, for time limits, through withDeadline,
 * which yields an empty optional when the limit passes before an answer.
 */
#include "await_task.h"
#include "platform/channels/channel_messenger.h"
#include "platform/channels/standard_codec.h"
#include "util/deadline.h"

#include <QDateTime>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString channel = QStringLiteral("test/methods");

} // namespace

class TestChannelMessenger : public QObject {
    Q_OBJECT
private slots:
    void valuesCrossInCanonicalForm_data();
    void valuesCrossInCanonicalForm();
    void repliesAreNeverDeliveredInsideTheHandler();
    void unansweredCallsWaitAndDeadlinesEndTheWait();
    void valuesThatCannotCrossFailTheCall();
};

// Each row pairs a sent value with the form it must have on arrival. Integers of any width become
// qint64, float becomes double and a string list becomes a plain variant list. A hash becomes a
// map, and its nested values are converted the same way.
void TestChannelMessenger::valuesCrossInCanonicalForm_data()
{
    QTest::addColumn<QVariant>("sent");
    QTest::addColumn<QVariant>("received");
    QTest::newRow("int") << QVariant(7) << QVariant(qint64(7));
    QTest::newRow("unsigned") << QVariant(7u) << QVariant(qint64(7));
    QTest::newRow("float") << QVariant(1.5f) << QVariant(1.5);
    QTest::newRow("text") << QVariant(QStringLiteral("岚")) << QVariant(QStringLiteral("岚"));
    QTest::newRow("null") << QVariant() << QVariant();
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a")})
                                 << QVariant(QVariantList{QStringLiteral("a")});
    QTest::newRow("nested hash")
        << QVariant(QVariantHash{{QStringLiteral("k"), QVariantList{1, true}}})
        << QVariant(QVariantMap{{QStringLiteral("k"), QVariantList{qint64(1), true}}});
}

void TestChannelMessenger::valuesCrossInCanonicalForm()
{
    QFETCH(QVariant, sent);
    QFETCH(QVariant, received);
    ChannelMessenger messenger;
    QVariant arrived;
    messenger.setMethodHandler(
        channel, [&](const QString &, const QVariant &arguments, const MethodReply &reply) {
            arrived = arguments;
            reply.success(arguments);
        });
    const QVariant answered =
        awaitTask(messenger.invokeMethod(channel, QStringLiteral("echo"), sent));
    // The type is checked on its own because QVariant equality can treat 7 and qint64(7) as equal.
    // Checking arrived, not only the answer, shows that the handler already sees the converted
    // value.
    QCOMPARE(arrived.metaType(), received.metaType());
    QCOMPARE(arrived, received);
    QCOMPARE(answered, received);
}

void TestChannelMessenger::repliesAreNeverDeliveredInsideTheHandler()
{
    ChannelMessenger messenger;
    bool handlerReturned = false;
    bool resumedInsideHandler = false;
    messenger.setMethodHandler(channel,
                               [&](const QString &, const QVariant &, const MethodReply &reply) {
                                   // success is called before handlerReturned is set, so a reply
                                   // that resumed the caller at once would leave
                                   // resumedInsideHandler true.
                                   reply.success(1);
                                   handlerReturned = true;
                               });
    auto call = [&]() -> QCoro::Task<> {
        co_await messenger.invokeMethod(channel, QStringLiteral("m"));
        resumedInsideHandler = !handlerReturned;
    };
    awaitTask(call());
    QVERIFY(handlerReturned);
    QVERIFY(!resumedInsideHandler);
}

void TestChannelMessenger::unansweredCallsWaitAndDeadlinesEndTheWait()
{
    ChannelMessenger messenger;
    QList<MethodReply> kept;
    // The handler only keeps each reply and never answers, so every call stays pending until the
    // test answers it through kept.
    messenger.setMethodHandler(channel, [&](const QString &, const QVariant &,
                                            const MethodReply &reply) { kept.append(reply); });
    // Nothing answers within 50 ms, so the deadline ends the wait with an empty optional.
    QCOMPARE(awaitTask(withDeadline(messenger.invokeMethod(channel, QStringLiteral("m")), 50ms)),
             std::nullopt);

    auto answered = withDeadline(messenger.invokeMethod(channel, QStringLiteral("m")), 5000ms);
    // QTRY_COMPARE runs the event loop until the second call has reached the handler; its reply
    // cannot be answered before that.
    QTRY_COMPARE(kept.size(), 2);
    kept.last().success(QStringLiteral("late"));
    QCOMPARE(awaitTask(std::move(answered)), std::optional(QVariant(QStringLiteral("late"))));

    // The first call already ended at its deadline; answering it afterwards must not throw, and
    // the messenger must still serve the next call.
    kept.first().error(QStringLiteral("gone"), QStringLiteral("too late"));
    QVERIFY_THROWS_EXCEPTION(
        ChannelError, awaitTask(withDeadline(
                          [&]() -> QCoro::Task<> {
                              // The handler is replaced inside the coroutine, so this call meets a
                              // handler that answers with an error. That error surfaces as a
                              // ChannelError thrown through both withDeadline and awaitTask.
                              messenger.setMethodHandler(
                                  channel,
                                  [](const QString &, const QVariant &, const MethodReply &reply) {
                                      reply.error(QStringLiteral("refused"), QStringLiteral("no"));
                                  });
                              co_await messenger.invokeMethod(channel, QStringLiteral("m"));
                          }(),
                          5000ms)));
}

void TestChannelMessenger::valuesThatCannotCrossFailTheCall()
{
    ChannelMessenger messenger;
    int handled = 0;
    messenger.setMethodHandler(channel,
                               [&](const QString &, const QVariant &, const MethodReply &reply) {
                                   ++handled;
                                   reply.success(QDateTime::currentDateTime());
                               });
    // A date argument is refused with code invalid_value before any handler runs, which handled
    // staying 0 confirms.
    try {
        awaitTask(
            messenger.invokeMethod(channel, QStringLiteral("m"), QDateTime::currentDateTime()));
        QFAIL("a date cannot cross");
    } catch (const ChannelError &error) {
        QCOMPARE(error.code, QStringLiteral("invalid_value"));
    }
    QCOMPARE(handled, 0);
    // An integer argument does reach the handler, but the date it replies with cannot be carried
    // back, so the call still fails.
    QVERIFY_THROWS_EXCEPTION(ChannelError,
                             awaitTask(messenger.invokeMethod(channel, QStringLiteral("m"), 1)));
    QCOMPARE(handled, 1);
    // canonical also rejects a list when one of its elements is a date, not only a date on its
    // own.
    QVERIFY(!StandardCodec::canonical(QVariantList{1, QDateTime::currentDateTime()}));
}

QTEST_GUILESS_MAIN(TestChannelMessenger)
#include "tst_channel_messenger.moc"
