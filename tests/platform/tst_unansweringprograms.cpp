// Programs that let a call run out are left alone for a while, on a clock
// the test moves.
#include "platform/unansweringprograms.h"

#include <QTest>

using namespace vocalia;
using namespace std::chrono_literals;

class TestUnansweringPrograms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_now = std::chrono::steady_clock::time_point(1h);
        m_programs = std::make_unique<UnansweringPrograms>(300ms, 10s, [this] { return m_now; });
    }

    void unknownProgramAnswers() { QVERIFY(m_programs->answering(42)); }

    // Only a failure that took nearly the whole time-out counts: a quick one
    // is an answer of sorts (an object gone, say).
    void failureCounts_data()
    {
        QTest::addColumn<uint>("pid");
        QTest::addColumn<int>("tookMs");
        QTest::addColumn<bool>("leftAlone");

        QTest::newRow("at once") << 42u << 0 << false;
        QTest::newRow("just short of four fifths") << 42u << 239 << false;
        QTest::newRow("four fifths") << 42u << 240 << true;
        QTest::newRow("whole time-out") << 42u << 300 << true;
        QTest::newRow("far beyond") << 42u << 5000 << true;
        QTest::newRow("the registry never") << 0u << 300 << false;
    }

    void failureCounts()
    {
        QFETCH(uint, pid);
        QFETCH(int, tookMs);
        QFETCH(bool, leftAlone);

        QCOMPARE(m_programs->failed(pid, std::chrono::milliseconds(tookMs)), leftAlone);
        QCOMPARE(m_programs->answering(pid), !leftAlone);
        QVERIFY(m_programs->answering(pid + 1));
    }

    void askedAgainAfterTheQuietSeconds()
    {
        QVERIFY(m_programs->failed(42, 300ms));
        m_now += 9s;
        QVERIFY(!m_programs->answering(42));
        m_now += 999ms;
        QVERIFY(!m_programs->answering(42));
        m_now += 1ms;
        QVERIFY(m_programs->answering(42));
        // Asked again, it answers until it lets another call run out.
        QVERIFY(m_programs->answering(42));
        QVERIFY(m_programs->failed(42, 300ms));
        QVERIFY(!m_programs->answering(42));
        m_now += 10s;
        QVERIFY(m_programs->answering(42));
    }

    // Each program keeps its own time: a hung one leaves the others alone.
    void eachProgramOnItsOwn()
    {
        QVERIFY(m_programs->failed(42, 300ms));
        m_now += 5s;
        QVERIFY(m_programs->failed(43, 300ms));
        QVERIFY(m_programs->answering(44));
        m_now += 5s;
        QVERIFY(m_programs->answering(42));
        QVERIFY(!m_programs->answering(43));
        m_now += 5s;
        QVERIFY(m_programs->answering(43));
    }

    // Another run-out while left alone starts the quiet seconds again.
    void runningOutAgainStartsAfresh()
    {
        QVERIFY(m_programs->failed(42, 300ms));
        m_now += 8s;
        QVERIFY(m_programs->failed(42, 300ms));
        m_now += 8s;
        QVERIFY(!m_programs->answering(42));
        m_now += 2s;
        QVERIFY(m_programs->answering(42));
    }

    // A program heard from (it announced something) is asked again at
    // once; the others stay left alone.
    void heardFromEndsTheQuiet()
    {
        QVERIFY(m_programs->failed(42, 300ms));
        QVERIFY(m_programs->failed(43, 300ms));
        m_programs->heardFrom(42);
        QVERIFY(m_programs->answering(42));
        QVERIFY(!m_programs->answering(43));
    }

private:
    std::chrono::steady_clock::time_point m_now;
    std::unique_ptr<UnansweringPrograms> m_programs;
};

QTEST_GUILESS_MAIN(TestUnansweringPrograms)
#include "tst_unansweringprograms.moc"
