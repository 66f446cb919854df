// The clipboard adapter on a real X server of the test's own, with another
// program (xclip) owning the clipboard: what that program copies is read,
// and a clipboard that has not changed is not asked for again.
#include "platform/qtclipboard.h"
#include "support/clipboardowner.h"
#include "support/desktopsession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace vocalia;
using vocalia::test::ClipboardOwner;
using vocalia::test::DesktopSession;
using vocalia::test::startClipboardDesktop;

namespace {

// Set up in main, before the application connects to the display.
DesktopSession *s_session = nullptr;
QString s_sessionFailure;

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
        ClipboardOwner one(*s_session);
        QVERIFY(one.start(first));
        QTRY_COMPARE(clipboard.text(), first);
        // A second copy takes the clipboard from the first program.
        ClipboardOwner two(*s_session);
        QVERIFY(two.start(second));
        QVERIFY(one.waitUntilFinished());
        QTRY_COMPARE(clipboard.text(), second);
    }

    // Reading again while nothing changed costs the owner nothing: one text
    // handed out for many reads. Only a report of a change (this copy's, or
    // the last test's owner leaving, which may come late) has the next read
    // ask again.
    void unchangedClipboardIsNotAskedAgain()
    {
        QtClipboard clipboard;
        ClipboardOwner owner(*s_session);
        QSignalSpy reported(QGuiApplication::clipboard(), &QClipboard::changed);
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
        QVERIFY(!reported.isEmpty());
        QVERIFY2(owner.served() >= 2 && owner.served() <= int(reported.count()) + 1,
                 qPrintable(QStringLiteral("asked %1 times for 21 reads and a paste, %2 changes reported")
                                .arg(owner.served())
                                .arg(reported.count())));
    }

    // The owner quits without anyone copying after it.
    void clipboardOfAProgramThatEndedReadsEmpty()
    {
        QtClipboard clipboard;
        ClipboardOwner owner(*s_session);
        QVERIFY(owner.start(QStringLiteral("soon gone")));
        QTRY_COMPARE(clipboard.text(), QStringLiteral("soon gone"));
        owner.quit();
        QTRY_COMPARE(clipboard.text(), QString());
    }

    void clearTakesTheClipboardFromItsOwner()
    {
        QtClipboard clipboard;
        ClipboardOwner owner(*s_session);
        // Cleared after the copy has been reported, as the clipboard source
        // does: until then this program's idea of the server's time is older
        // than the copy, and the server keeps the copy.
        QSignalSpy reported(QGuiApplication::clipboard(), &QClipboard::changed);
        QVERIFY(owner.start(QStringLiteral("to be cleared")));
        QTRY_VERIFY(!reported.isEmpty());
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
    s_sessionFailure = startClipboardDesktop(session);
    QGuiApplication app(argc, argv);
    TestX11Clipboard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11clipboard.moc"
