// "Any chat program": no client of its own; senders join the list as they
// speak, their voices stored under "G"; the line rules of the growing
// texts it reads (rooms, terminals).
#include "sources/anychat/anychatlines.h"
#include "sources/anychat/anychatsource.h"

#include <QtTest>

using namespace vocalia;

Q_DECLARE_METATYPE(vocalia::LineKind)

class TestAnyChatSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void descriptor()
    {
        const SourceDescriptor &s = AnyChatSource;
        QCOMPARE(s.caption, u"Any chat program");
        QCOMPARE(s.letter, u"G");
        QCOMPARE(s.readerKind, u"ChatPrograms");
        QCOMPARE(s.reading, Reading::ChatPrograms);
        QCOMPARE(s.buddies, BuddyListFill::AsTheySpeak);
        QVERIFY(!s.windows && !s.views && s.controls.empty() && s.fillTag.isEmpty());
    }

    void lines_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("line");
        QTest::addColumn<LineKind>("kind");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        const auto row = [](const char *name, const char *program, const QString &line, LineKind kind,
                            const char *sender, const QString &text) {
            QTest::newRow(name) << QString::fromUtf8(program) << line << kind << QString::fromUtf8(sender)
                                << text;
        };
        using K = LineKind;
        row("Polari", "Polari", "bob\tHello there", K::Message, "bob", "Hello there");
        row("Polari, the same sender again", "polari", "\tand more", K::Continuation, "", "and more");
        row("Polari's own remark", "Polari", "ann joined", K::Other, "", "");
        row("Polari, a colon in the text", "Polari", "bob\tnote: this", K::Message, "bob", "note: this");
        row("irssi", "xfce4-terminal", "12:34 <@bob> hi there", K::Message, "bob", "hi there");
        row("irssi, voiced nick", "xfce4-terminal", "12:34 <+ann> yo", K::Message, "ann", "yo");
        row("irssi action", "xfce4-terminal", "12:34  * bob waves", K::Action, "bob", "waves");
        row("irssi join", "xfce4-terminal", "12:34 -!- ann [~a@127.0.0.1] has joined #test", K::Other, "",
            "");
        row("weechat", "gnome-terminal-server", "12:34:56 @bob | hello", K::Message, "bob", "hello");
        row("a status bar", "xfce4-terminal", "[12:34] [Zed(+i)] [1:local/#test]", K::Other, "", "");
        row("a shell prompt", "xfce4-terminal", "user@host:~$ ls", K::Other, "", "");
        row("a tab parts the sender", "Quassel IRC", "carol\tgood night", K::Message, "carol", "good night");
        row("a colon parts the sender", "Some Chat", "carol: good night", K::Message, "carol", "good night");
        row("a link is no sender", "Some Chat", "https://example.org is down", K::Other, "", "");
        row("a sentence before a colon", "Some Chat", "the thing I wanted to say is this: no", K::Other, "",
            "");
        row("a name of a few words", "Some Chat", "Ann Marie Smith: hi", K::Message, "Ann Marie Smith", "hi");
        row("nothing after the colon", "Some Chat", "bob:  ", K::Other, "", "");
        row("blank", "Polari", "   ", K::Other, "", "");
        row("bidi and control characters", "Polari", QString::fromUtf8("\u202Ebob\u202C\tx\u0007y"),
            K::Message, "\u202Ebob\u202C", QString::fromUtf8("x\u0007y"));
    }
    void lines()
    {
        QFETCH(QString, program);
        QFETCH(QString, line);
        QFETCH(LineKind, kind);
        QFETCH(QString, sender);
        QFETCH(QString, text);
        const ChatLine parsed = growingLogRule(program)(line);
        QCOMPARE(parsed.kind, kind);
        QCOMPARE(parsed.sender, sender);
        QCOMPARE(parsed.text, text);
    }
};

QTEST_GUILESS_MAIN(TestAnyChatSource)
#include "tst_anychatsource.moc"
