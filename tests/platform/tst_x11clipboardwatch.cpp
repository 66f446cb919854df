// The X server's clipboard watched on a connection of its own, as a Wayland
// session's Xwayland clipboard is, on an X server of the test's own with
// xclip as the program that copies: each copy read once (a large one in
// pieces), a huge one cut, one without text read empty, a holder that never
// answers said without holding the event loop, and clearing it.
#include "platform/x11/x11clipboardwatch.h"
#include "platform/x11/xcbconnection.h"
#include "support/desktopsession.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace vocalia;
using vocalia::test::DesktopSession;

class TestX11ClipboardWatch : public QObject
{
    Q_OBJECT
private:
    DesktopSession m_session;
    std::unique_ptr<X11ClipboardWatch> m_clipboard;
    int m_changes = 0;

    // What another program copies; xclip stays behind to answer for it.
    void copy(const QByteArray &bytes, const QString &type = QString())
    {
        QProcess xclip;
        xclip.setProcessEnvironment(m_session.environment());
        xclip.setStandardOutputFile(QProcess::nullDevice());
        xclip.setStandardErrorFile(QProcess::nullDevice());
        QStringList arguments{QStringLiteral("-selection"), QStringLiteral("clipboard"),
                              QStringLiteral("-i")};
        if (!type.isEmpty())
            arguments << QStringLiteral("-t") << type;
        xclip.start(QStringLiteral("xclip"), arguments);
        QVERIFY(xclip.waitForStarted());
        xclip.write(bytes);
        xclip.closeWriteChannel();
        QVERIFY(xclip.waitForFinished(60000));
        QCOMPARE(xclip.exitCode(), 0);
    }

    QString pasted() const
    {
        QProcess xclip;
        xclip.setProcessEnvironment(m_session.environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        xclip.waitForFinished(10000);
        return QString::fromUtf8(xclip.readAllStandardOutput());
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            QFAIL("xclip is needed");
        if (!m_session.startForTest())
            return;
        m_clipboard = X11ClipboardWatch::connect(m_session.display().toLocal8Bit());
        QVERIFY(m_clipboard);
        m_clipboard->watchChanges([this] { ++m_changes; });
    }

    void noServerNoWatch() { QVERIFY(!X11ClipboardWatch::connect(QByteArrayLiteral(":999"))); }

    void copiesAreRead_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "hello there";
        QTest::newRow("line breaks and markup") << "a\nb\n<b>c</b>\t";
        QTest::newRow("non-ASCII") << "héllo 日本 😀";
        QTest::newRow("ten megabytes, in pieces") << QString(10 * 1024 * 1024, QLatin1Char('x'));
    }
    void copiesAreRead()
    {
        QFETCH(QString, text);
        const int before = m_changes;
        copy(text.toUtf8());
        QTRY_VERIFY_WITH_TIMEOUT(m_changes > before && m_clipboard->text() == text, 60000);
        // One copy, one read.
        QCOMPARE(m_changes, before + 1);
    }

    void copyWithoutTextReadsEmpty()
    {
        copy("first");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("first"), 20000);
        copy(QByteArray("\x89PNG\r\n\x1a\n", 8), QStringLiteral("image/png"));
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QString(), 20000);
    }

    void hugeCopyIsCut()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than 32 MB")));
        copy(QByteArray(X11ClipboardWatch::MaxBytes + 1024 * 1024, 'y'));
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text().size(), X11ClipboardWatch::MaxBytes, 120000);
        QVERIFY(m_clipboard->text().startsWith(u"yyy"));
    }

    // The event loop goes on while the holder is silent; the next copy is
    // read as usual.
    void silentHolderLeavesTheClipboardEmpty()
    {
        copy("before");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("before"), 20000);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not answer")));
        const int before = m_changes;
        // Takes the clipboard on a connection whose events nobody reads.
        xcb_connection_t *holder = nullptr;
        const xcb_screen_t *screen = connectXcb(m_session.display().toLocal8Bit(), holder);
        QVERIFY(screen);
        const xcb_window_t window = xcb_generate_id(holder);
        xcb_create_window(holder, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        xcb_set_selection_owner(holder, window, internAtom(holder, "CLIPBOARD"), XCB_CURRENT_TIME);
        xcb_flush(holder);
        QTRY_VERIFY_WITH_TIMEOUT(m_changes > before, 20000);
        QCOMPARE(m_clipboard->text(), QString());
        copy("after");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("after"), 20000);
        xcb_disconnect(holder);
    }

    void clearEmptiesItForEveryone()
    {
        copy("to be cleared");
        QTRY_COMPARE_WITH_TIMEOUT(m_clipboard->text(), QStringLiteral("to be cleared"), 20000);
        m_clipboard->clear();
        QCOMPARE(m_clipboard->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(pasted(), QString(), 20000);
    }
};

QTEST_GUILESS_MAIN(TestX11ClipboardWatch)
#include "tst_x11clipboardwatch.moc"
