// The real clipboard behind the clipboard interface, and the clipboard
// source reading it.
#include "platform/nomessengercontacts.h"
#include "platform/nowindowsystem.h"
#include "platform/qtclipboard.h"
#include "support/programrig.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

class TestQtClipboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsAndClearsTheSystemClipboard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "hello there";
        QTest::newRow("line breaks and markup") << "a\r\nb\n<b>c</b>\t";
        QTest::newRow("non-ASCII") << "héllo 日本 😀";
        QTest::newRow("ten megabytes") << QString(10 * 1024 * 1024, QLatin1Char('x'));
    }
    void readsAndClearsTheSystemClipboard()
    {
        QFETCH(QString, text);
        QtClipboard clipboard;
        QGuiApplication::clipboard()->setText(text);
        QCOMPARE(clipboard.text(), text);
        clipboard.clear();
        QCOMPARE(clipboard.text(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void clipboardWithoutTextReadsEmpty()
    {
        QtClipboard clipboard;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(image);
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
        QCOMPARE(clipboard.text(), QString());
    }

    // The clipboard source on the real clipboard: switching to it empties it,
    // a copied text is spoken once, a copy of the same text is not.
    void clipboardSourceSpeaksEachCopyOnce()
    {
        QtClipboard clipboard;
        NoWindowSystem windows;
        NoMessengerContacts contacts;
        QGuiApplication::clipboard()->setText(QStringLiteral("copied before the start"));
        MemorySettingsStore store;
        RecordingSpeech speech;
        speech.readsUntilDone = 1;
        FakeEventPump pump;
        ScriptedPrompts prompts;
        RunState viewState;
        FakeSpeakOutView view(viewState);
        Program program(store, speech, pump, prompts, view, Desktop{windows, contacts, clipboard});
        program.loadSettings();
        // The source is chosen once the greeting has been said.
        QTRY_VERIFY(program.speechQueue().isIdle());
        speech.spoken.clear();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        QGuiApplication::clipboard()->setText(QStringLiteral("first"));
        program.pollSource();
        QGuiApplication::clipboard()->setText(QStringLiteral("first"));
        program.pollSource();
        QGuiApplication::clipboard()->setText(QStringLiteral("second"));
        program.pollSource();
        program.pollSource();
        QCOMPARE(speech.spoken, QStringList({"FIRST", "SECOND"}));

        // The production desktop has no client windows yet: AOL and MSN
        // report and fall back to the clipboard.
        program.chooseSource(QStringLiteral("AOL IM"));
        program.chooseSource(QStringLiteral("MSN"));
        QCOMPARE(prompts.messages.size(), 3);
        QCOMPARE(program.sourceName(), QStringLiteral("ClipBoard"));
    }
};

QTEST_MAIN(TestQtClipboard)
#include "tst_qtclipboard.moc"
