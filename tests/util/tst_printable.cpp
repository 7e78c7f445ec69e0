/*
 * Tests for printable(), which escapes characters that could break or forge a log line and leaves
 * all other text as is. Each data row pairs an input with its escaped form and is checked with a
 * single call.
 */
#include "util/printable.h"

#include <QTest>

class TestPrintable : public QObject {
    Q_OBJECT
private slots:
    void escapesWhatBreaksALine_data();
    void escapesWhatBreaksALine();
};

void TestPrintable::escapesWhatBreaksALine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("JP") << QStringLiteral("JP");
    QTest::newRow("other scripts and symbols kept")
        << QStringLiteral("日本 → ●") << QStringLiteral("日本 → ●");
    QTest::newRow("a forged log line") << QStringLiteral("JP\n[00:00:00.000] [Session] x")
                                       << QStringLiteral("JP\\x0A[00:00:00.000] [Session] x");
    QTest::newRow("carriage return, tab, escape, delete")
        << QStringLiteral("a\r\t\x1b\x7f") << QStringLiteral("a\\x0D\\x09\\x1B\\x7F");
    QTest::newRow("C1 control") << QString(QChar(0x85)) << QStringLiteral("\\x85");
    QTest::newRow("line and paragraph separators")
        << QString(QChar(0x2028)) + QChar(0x2029) << QStringLiteral("\\u2028\\u2029");
    QTest::newRow("empty") << QString() << QString();
}

void TestPrintable::escapesWhatBreaksALine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(printable(text), expected);
}

QTEST_GUILESS_MAIN(TestPrintable)
#include "tst_printable.moc"
