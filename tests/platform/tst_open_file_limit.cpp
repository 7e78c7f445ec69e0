/*
 * Lowers the soft open-file limit to 64, then checks that raiseOpenFileLimit lifts it to the hard
 * limit and returns what openFileLimit reads afterwards.
 */
#include "platform/open_file_limit.h"

#include <QTest>
#include <sys/resource.h>

class TestOpenFileLimit : public QObject {
    Q_OBJECT

private slots:
    void raisesTheSoftLimitToTheHardOne()
    {
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        // The soft limit cannot go to 64 below a hard limit under 128.
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 128)
            QSKIP("the hard limit leaves no room to lower the soft one");
        limit.rlim_cur = 64;
        QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
        QCOMPARE(openFileLimit(), 64);

        const qint64 raised = raiseOpenFileLimit();
        QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
        QCOMPARE(limit.rlim_cur, limit.rlim_max);
        QCOMPARE(raised, openFileLimit());
        QVERIFY(raised > 64 || raised == -1);
    }
};

QTEST_GUILESS_MAIN(TestOpenFileLimit)
#include "tst_open_file_limit.moc"
