// The frames the program and its accessibility helper exchange, over a real
// socket pair: whole frames arrive whole, and a frame that is not one, a
// side that hangs up and a side that says nothing end the read instead of
// waiting or taking in a wrong frame.
#include "platform/accessibility/accessibilityhelperprotocol.h"

#include <QIODevice>
#include <QtEndian>
#include <QtTest>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vocalia;

namespace {

QByteArray length(quint32 n)
{
    const quint32 big = qToBigEndian(n);
    return QByteArray(reinterpret_cast<const char *>(&big), sizeof big);
}

template <typename... T> QByteArray written(const T &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(helperprotocol::streamVersion());
    (out << ... << values);
    return bytes;
}

} // namespace

class TestAccessibilityHelperProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_ends), 0); }

    void cleanup()
    {
        for (int &end : m_ends) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    // Frames one after another, empty and larger than the socket's buffer
    // (written while the other side reads), come out as they went in.
    void framesComeOutWhole()
    {
        const QList<QByteArray> frames{QByteArray("first"), QByteArray(), QByteArray(3 * 1024 * 1024, 'x'),
                                       QByteArray("last")};
        bool written = true;
        std::thread writer([&] {
            for (const QByteArray &frame : frames)
                written = helperprotocol::writeFrame(m_ends[0], frame) && written;
        });
        for (const QByteArray &frame : frames)
            QCOMPARE(helperprotocol::readFrame(m_ends[1], QDeadlineTimer(30000)), std::optional(frame));
        writer.join();
        QVERIFY(written);
    }

    void readEnds_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("too large a frame") << length(helperprotocol::LargestFrame + 1) << false;
        QTest::newRow("hung up within the length") << QByteArray("\0\0", 2) << true;
        QTest::newRow("hung up within the frame") << length(10) + "abc" << true;
        QTest::newRow("nothing said") << QByteArray() << false;
        QTest::newRow("half a frame, then nothing") << length(10) + "abc" << false;
    }

    void readEnds()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, hangUp);
        QCOMPARE(::write(m_ends[0], sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        if (hangUp) {
            ::close(m_ends[0]);
            m_ends[0] = -1;
        }
        QCOMPARE(helperprotocol::readFrame(m_ends[1], QDeadlineTimer(300)), std::nullopt);
    }

    // Writing to a side that hung up says so (and raises no SIGPIPE, which
    // would end this program).
    void writeToAGoneSide()
    {
        ::close(m_ends[1]);
        m_ends[1] = -1;
        QVERIFY(!helperprotocol::writeFrame(m_ends[0], QByteArray(1024 * 1024, 'y')));
    }

    // An answer's head as the helper writes it, and ones whose counts say
    // more than the frame holds: those are refused, without taking memory
    // for what the count says.
    void answerHeads_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QByteArray>("result");
        const QStringList words{"bus", "The bus is back."};
        QTest::newRow("words and a result")
            << written(true, words, quint32(7)) << true << words << written(quint32(7));
        QTest::newRow("nothing said")
            << written(false, QStringList()) << true << QStringList() << QByteArray();
        QTest::newRow("words cut short")
            << written(true, words).chopped(2) << false << QStringList() << QByteArray();
        QTest::newRow("a count of words past the frame")
            << QByteArray("\x01", 1) + length(0x7fffffff) + "abcd" << false << QStringList() << QByteArray();
    }
    void answerHeads()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, read);
        const std::optional<helperprotocol::AnswerHead> head = helperprotocol::readAnswer(frame);
        QCOMPARE(head.has_value(), read);
        if (head) {
            QTEST(head->said, "said");
            QTEST(head->result, "result");
        }
    }

    // The views of a window as the helper wrote them; an answer cut short
    // is not one (not a window with fewer views).
    void views_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QStringList>("names");
        const QByteArray two =
            written(quint32(2), QStringLiteral("#test"), quint32(7), QStringLiteral("bob"), quint32(9));
        QTest::newRow("two views") << two << true << QStringList{"#test", "bob"};
        QTest::newRow("none") << written(quint32(0)) << true << QStringList();
        QTest::newRow("the second cut short") << two.chopped(1) << false << QStringList();
        QTest::newRow("a count and nothing") << written(quint32(5)) << false << QStringList();
        QTest::newRow("not even a count") << QByteArray("\x01", 1) << false << QStringList();
    }
    void views()
    {
        QFETCH(QByteArray, result);
        const std::optional<std::vector<helperprotocol::ViewEntry>> views = helperprotocol::readViews(result);
        QTEST(views.has_value(), "read");
        QStringList names;
        for (const helperprotocol::ViewEntry &view : views.value_or(std::vector<helperprotocol::ViewEntry>{}))
            names << view.name;
        QTEST(names, "names");
    }

    // The programs' frames as the helper wrote them come back as they
    // were; an answer cut short, or counting more programs or frames than
    // any desktop has, is not one.
    void frames_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("read");
        AccessibleDesktop::Frame active{
            7, "/org/a11y/atspi/accessible/7", QStringLiteral("#test"), false, true, false};
        AccessibleDesktop::Frame dialog{9,   "/org/a11y/atspi/accessible/9", QString(2000, u'x'), true, false,
                                        true};
        const std::vector<AccessibleDesktop::ProgramFrames> programs{
            {41, ":1.41", QStringLiteral("Konversation"), true, {active, dialog}},
            {42, ":1.42", QStringLiteral("pidgin"), false, {}}};
        QByteArray whole;
        {
            QDataStream out(&whole, QIODevice::WriteOnly);
            out.setVersion(helperprotocol::streamVersion());
            helperprotocol::writeFrames(out, programs);
        }
        QTest::newRow("two programs") << whole << true;
        QTest::newRow("cut short") << whole.chopped(1) << false;
        QTest::newRow("too many programs") << written(helperprotocol::MostPrograms + 1) << false;
        QTest::newRow("too many frames") << written(quint32(1), quint32(5), QByteArray(":1.5"),
                                                    QStringLiteral("x"), true, helperprotocol::MostFrames + 1)
                                         << false;
        QTest::newRow("not even a count") << QByteArray("\x01", 1) << false;
    }
    void frames()
    {
        QFETCH(QByteArray, result);
        QFETCH(bool, read);
        const auto programs = helperprotocol::readFrames(result);
        QCOMPARE(programs.has_value(), read);
        if (!read)
            return;
        QCOMPARE(programs->size(), std::size_t(2));
        const AccessibleDesktop::ProgramFrames &first = programs->at(0);
        QCOMPARE(first.pid, 41u);
        QCOMPARE(first.busName, std::string(":1.41"));
        QCOMPARE(first.name, QStringLiteral("Konversation"));
        QVERIFY(first.answered && !programs->at(1).answered);
        QCOMPARE(first.frames.size(), std::size_t(2));
        QCOMPARE(first.frames[0].window, AccessibleDesktop::Id(7));
        QCOMPARE(first.frames[0].path, QByteArray("/org/a11y/atspi/accessible/7"));
        QCOMPARE(first.frames[0].name, QStringLiteral("#test"));
        QVERIFY(first.frames[0].active && !first.frames[0].dialog && !first.frames[0].nameCut);
        QVERIFY(first.frames[1].dialog && first.frames[1].nameCut && !first.frames[1].active);
        QCOMPARE(first.frames[1].name.size(), 2000);
        QVERIFY(programs->at(1).frames.empty());
    }

    // A list of items whose count says more than the answer holds is not read.
    void itemsPastTheResult()
    {
        bool read = false;
        QStringList items{"kept?"};
        helperprotocol::ResultReader answer(QByteArray("\x01", 1) + length(0x40000000) + "abcd");
        answer >> read >> items;
        QVERIFY(!answer.ok());
        QCOMPARE(items, QStringList());
    }

private:
    int m_ends[2] = {-1, -1};
};

QTEST_GUILESS_MAIN(TestAccessibilityHelperProtocol)
#include "tst_accessibilityhelperprotocol.moc"
