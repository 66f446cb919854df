// The clipboard adapter on a real X server of the test's own, with another
// program (xclip) owning the clipboard: what that program copies is read,
// and a clipboard that has not changed is not asked for again.
#include "platform/qtclipboard.h"
#include "support/desktopsession.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace vocalia;
using vocalia::test::DesktopSession;

namespace {

// Set up in main, before the application connects to the display.
DesktopSession *s_session = nullptr;
QString s_sessionFailure;

// xclip holding a text on the clipboard until another program takes it.
class CopyingProgram
{
public:
    CopyingProgram() = default;
    CopyingProgram(const CopyingProgram &) = delete;
    CopyingProgram &operator=(const CopyingProgram &) = delete;
    ~CopyingProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool start(const QString &text)
    {
        m_process.setProcessEnvironment(s_session->environment());
        m_process.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                                  QStringLiteral("-quiet")});
        if (!m_process.waitForStarted())
            return false;
        m_process.write(text.toUtf8());
        m_process.closeWriteChannel();
        // xclip speaks once it owns the clipboard.
        return QTest::qWaitFor(
            [this] {
                m_log += m_process.readAllStandardError();
                return m_log.contains("Waiting for selection request");
            },
            10000);
    }

    // xclip ends when another program takes the clipboard.
    bool waitUntilFinished()
    {
        return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
    }
    void quit()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Once it has finished: how many texts it handed out. It says "Waiting
    // for selection request number N" before the Nth.
    int served()
    {
        m_log += m_process.readAllStandardError();
        static const QRegularExpression waiting(QStringLiteral("request number (\\d+)"));
        int next = 1;
        for (auto it = waiting.globalMatch(QString::fromUtf8(m_log)); it.hasNext();)
            next = it.next().captured(1).toInt();
        return next - 1;
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

// Another reader of the clipboard, like a paste into some other program.
QString pasteElsewhere()
{
    QProcess paste;
    paste.setProcessEnvironment(s_session->environment());
    paste.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    paste.waitForFinished(10000);
    return QString::fromUtf8(paste.readAllStandardOutput());
}

} // namespace

class TestX11Clipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!s_sessionFailure.isEmpty())
            QSKIP(qPrintable(s_sessionFailure));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void copiesByOtherProgramsAreRead_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("plain") << "hello there"
                               << "and again";
        QTest::newRow("non-ASCII") << "héllo 日本 😀"
                                   << "ça va";
        QTest::newRow("line breaks") << "a\nb\r\nc"
                                     << "d\te";
        QTest::newRow("the same text twice") << "same words"
                                             << "same words";
    }
    void copiesByOtherProgramsAreRead()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QtClipboard clipboard;
        CopyingProgram one;
        QVERIFY(one.start(first));
        QTRY_COMPARE(clipboard.text(), first);
        // A second copy takes the clipboard from the first program.
        CopyingProgram two;
        QVERIFY(two.start(second));
        QVERIFY(one.waitUntilFinished());
        QTRY_COMPARE(clipboard.text(), second);
    }

    // Reading again while nothing changed costs the owner nothing: one text
    // handed out for many reads.
    void unchangedClipboardIsNotAskedAgain()
    {
        QtClipboard clipboard;
        CopyingProgram owner;
        QVERIFY(owner.start(QStringLiteral("copied once")));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("copied once"));
        for (int i = 0; i < 20; ++i) {
            QCOMPARE(clipboard.text(), QStringLiteral("copied once"));
            QCoreApplication::processEvents();
        }
        // Then a paste into another program, which is asked for.
        QCOMPARE(pasteElsewhere(), QStringLiteral("copied once"));
        clipboard.clear();
        QVERIFY(owner.waitUntilFinished());
        QCOMPARE(owner.served(), 2);
    }

    // The owner quits without anyone copying after it.
    void clipboardOfAProgramThatEndedReadsEmpty()
    {
        QtClipboard clipboard;
        CopyingProgram owner;
        QVERIFY(owner.start(QStringLiteral("soon gone")));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("soon gone"));
        owner.quit();
        QTRY_COMPARE(clipboard.text(), QString());
    }

    void clearTakesTheClipboardFromItsOwner()
    {
        QtClipboard clipboard;
        CopyingProgram owner;
        QVERIFY(owner.start(QStringLiteral("to be cleared")));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("to be cleared"));
        clipboard.clear();
        QCOMPARE(clipboard.text(), QString());
        QVERIFY(owner.waitUntilFinished());
        QCOMPARE(pasteElsewhere(), QString());
    }
};

int main(int argc, char **argv)
{
    DesktopSession session;
    s_session = &session;
    if (DesktopSession::missingTools() || QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        s_sessionFailure = QStringLiteral("needs Xvfb, dbus-run-session and xclip");
    else
        s_sessionFailure = session.start();
    if (!s_sessionFailure.isEmpty()) {
        QCoreApplication app(argc, argv);
        TestX11Clipboard test;
        return QTest::qExec(&test, argc, argv);
    }
    // The clipboard of the X server just started, not the offscreen one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestX11Clipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11clipboard.moc"
