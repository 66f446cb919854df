// A slow program is held back a moment, one whose calls keep running out is
// left alone for a growing while; on a clock the test moves.
#include "platform/accessibility/unansweringprograms.h"

#include <QTest>

using namespace vocalia;
using namespace std::chrono_literals;
using Failure = UnansweringPrograms::Failure;

Q_DECLARE_METATYPE(UnansweringPrograms::Failure)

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
        QTest::addColumn<Failure>("counts");

        QTest::newRow("at once") << 42u << 0 << Failure::Answer;
        QTest::newRow("just short of four fifths") << 42u << 239 << Failure::Answer;
        QTest::newRow("four fifths") << 42u << 240 << Failure::Held;
        QTest::newRow("whole time-out") << 42u << 300 << Failure::Held;
        QTest::newRow("far beyond") << 42u << 5000 << Failure::Held;
        QTest::newRow("the registry never") << 0u << 300 << Failure::Answer;
    }

    void failureCounts()
    {
        QFETCH(uint, pid);
        QFETCH(int, tookMs);
        QFETCH(Failure, counts);

        QCOMPARE(m_programs->failed(pid, std::chrono::milliseconds(tookMs)), counts);
        QCOMPARE(m_programs->answering(pid), counts == Failure::Answer);
        QVERIFY(m_programs->answering(pid + 1));
    }

    // One run-out holds a program back only for a moment; calls that keep
    // running out leave it alone for 1, 2, 4, 8 and then at most 10 seconds.
    void runOutsInARowGrowTheQuiet()
    {
        const std::chrono::milliseconds quiet[] = {500ms, 1s, 2s, 4s, 8s, 10s, 10s};
        for (std::size_t i = 0; i < std::size(quiet); ++i) {
            QCOMPARE(m_programs->failed(42, 300ms), i == 0 ? Failure::Held : Failure::NotAnswering);
            m_now += quiet[i] - 1ms;
            QVERIFY2(!m_programs->answering(42), qPrintable(QString::number(i)));
            m_now += 1ms;
            QVERIFY2(m_programs->answering(42), qPrintable(QString::number(i)));
        }
        // Answering ends it, and says so once.
        QVERIFY(m_programs->answered(42));
        QVERIFY(!m_programs->answered(42));
        QCOMPARE(m_programs->failed(42, 300ms), Failure::Held);
    }

    // A slow program that answers between its run-outs is never taken for a
    // hung one.
    void anAnswerBetweenRunOutsStartsAfresh()
    {
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(m_programs->failed(42, 300ms), Failure::Held);
            m_now += 500ms;
            QVERIFY(m_programs->answering(42));
            QVERIFY(!m_programs->answered(42));
        }
    }

    // Run-outs far apart are not in a row, even with no answer between them
    // (a program whose answers come from the library's store).
    void runOutsFarApartStartAfresh()
    {
        QCOMPARE(m_programs->failed(42, 300ms), Failure::Held);
        m_now += 29s;
        QCOMPARE(m_programs->failed(42, 300ms), Failure::NotAnswering);
        m_now += 30s;
        QCOMPARE(m_programs->failed(42, 300ms), Failure::Held);
    }

    // Each program keeps its own time: a hung one leaves the others alone.
    void eachProgramOnItsOwn()
    {
        QCOMPARE(m_programs->failed(42, 300ms), Failure::Held);
        m_now += 500ms;
        QCOMPARE(m_programs->failed(42, 300ms), Failure::NotAnswering);
        QCOMPARE(m_programs->failed(43, 300ms), Failure::Held);
        QVERIFY(m_programs->answering(44));
        m_now += 500ms;
        QVERIFY(!m_programs->answering(42));
        QVERIFY(m_programs->answering(43));
        QVERIFY(!m_programs->answered(43));
        m_now += 500ms;
        QVERIFY(m_programs->answering(42));
    }

    // A program heard from (it announced something) is asked again at
    // once; the others stay left alone.
    void heardFromEndsTheQuiet()
    {
        for (std::uint32_t pid : {42u, 43u}) {
            m_programs->failed(pid, 300ms);
            m_now += 500ms;
            QCOMPARE(m_programs->failed(pid, 300ms), Failure::NotAnswering);
        }
        m_programs->heardFrom(42);
        QVERIFY(m_programs->answering(42));
        QVERIFY(!m_programs->answering(43));
        // Heard from is not an answer to a call: the next run-out goes on
        // growing the quiet.
        QCOMPARE(m_programs->failed(42, 300ms), Failure::NotAnswering);
        m_now += 1500ms;
        QVERIFY(!m_programs->answering(42));
    }

private:
    std::chrono::steady_clock::time_point m_now;
    std::unique_ptr<UnansweringPrograms> m_programs;
};

QTEST_GUILESS_MAIN(TestUnansweringPrograms)
#include "tst_unansweringprograms.moc"
