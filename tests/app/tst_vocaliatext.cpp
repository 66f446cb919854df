// vocalia-text run as scripts run it: text in on standard input, the result
// out on standard output, errors as messages and exit statuses.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one run left behind. The exit code starts at -1, a value that the tests here do not expect,
// so a program that could not be started fails their first check.
struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Feeds input to the program and collects both output channels apart, so a test can tell a result
// from a message.
Run runProgram(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(VOCALIA_TEXT_PROGRAM), args);
    if (!process.waitForStarted())
        return {};
    // write() only queues the bytes; they go out while waitForFinished() drives the process.
    // Closing the channel then gives the program its end of input, without which a filter that
    // reads to the end would wait until the timeout.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        process.kill();
    // After a crash exitCode() means nothing, so -1 stands in for it.
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

class TestVocaliaText : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object: the lists written by filters_data() must still be there
    // when filters() runs the program on them.
    QTemporaryDir m_dir;

    // Returns the full path, or an empty string when the file can't be opened or written. The file
    // closes on return, which flushes it before the program reads it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return file.fileName();
    }

private Q_SLOTS:
    void filters_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");

        // A list file has one entry per line: the text to find, a tab, then its replacement.
        const QString lol = writeFile(QStringLiteral("lol.imt"), "LOL\tlaughing out loud\n");
        const QString slang = writeFile(QStringLiteral("slang.imt"), "GONNA\tgoing to\n");
        // The path is set at build time. No list written here has brb, so "be right back" below
        // has to come from this file.
        const QString acronyms = QStringLiteral(VOCALIA_ACRONYM_FILE);

        QTest::newRow("strip") << QStringList{"strip"} << QByteArray("hi <B>there</B>")
                               << QByteArray("hi there");
        // The line end sits inside the tag pair and must outlive it.
        QTest::newRow("strip keeps line ends")
            << QStringList{"strip"} << QByteArray("a<B>\n</B>b\n") << QByteArray("a\nb\n");
        QTest::newRow("strip UTF-8") << QStringList{"strip"} << QByteArray("caf\xc3\xa9 <I>\xe2\x98\xba</I>")
                                     << QByteArray("caf\xc3\xa9 \xe2\x98\xba");
        QTest::newRow("strip empty") << QStringList{"strip"} << QByteArray() << QByteArray();
        // Only the age/sex/place group is spelled out; the bare "asl?" stays.
        QTest::newRow("expand") << QStringList{"expand"} << QByteArray("asl? 23/m/ca")
                                << QByteArray("asl? 23 year old Male from California");
        // The </B> and </FONT> in front of the end marker go with it, so the <B> before x is left
        // open.
        QTest::newRow("trim message") << QStringList{"trim", "AIM_IMessage"}
                                      << QByteArray("<HTML><BODY>hi <B>x</B></FONT></BODY></HTML>")
                                      << QByteArray("<HTML><BODY>hi <B>x");
        // Text after the end marker is dropped too.
        QTest::newRow("trim chat") << QStringList{"trim", "AIM_ChatWnd"}
                                   << QByteArray("a<BR>b</B></BODY></HTML>tail") << QByteArray("a<BR>b");
        // yo, written under the --me name, must not appear. The array still holds an empty string
        // beside hi.
        QTest::newRow("split AOL") << QStringList{"split", "AIM_IMessage", "Bob", "--me", "me2"}
                                   << QByteArray("<B>Bob</B>: hi<BR><B>me2</B>: yo<BR>")
                                   << QByteArray("[\"hi\",\"\"]");
        // Same input as the next row: --announce alone decides whether the entry notice is an
        // item. The space after the colon stays in chat text, unlike in the AIM_IMessage row
        // above.
        QTest::newRow("split chat announced")
            << QStringList{"split", "AIM_ChatWnd", "AOL Chat Room", "--announce"}
            << QByteArray("Ann has entered the room.<BR>Ann: hello")
            << QByteArray("[\"Ann has entered the room.\",\" hello\"]");
        QTest::newRow("split chat quiet")
            << QStringList{"split", "AIM_ChatWnd", "AOL Chat Room"}
            << QByteArray("Ann has entered the room.<BR>Ann: hello") << QByteArray("[\" hello\"]");
        // Bob's line is kept without its CR and the answer from Me is left out. The quotes come
        // out escaped for JSON.
        QTest::newRow("split MSN") << QStringList{"split", "IMWindowClass", "Bob"}
                                   << QByteArray("Bob says:\r\nhi \"there\"\r\nMe says:\r\nok\r\n")
                                   << QByteArray("[\"hi \\\"there\\\"\"]");
        // No input still gives an array, so a script can parse the result without a special case.
        QTest::newRow("split nothing")
            << QStringList{"split", "IMWindowClass", "Bob"} << QByteArray() << QByteArray("[]");
        // The leading colon and the trailing space go. The opening link tag turns into a
        // lower-case "website" with spaces of its own, hence two after SEE, while the closing tag
        // is merely put in upper case.
        QTest::newRow("rewrite without list")
            << QStringList{"rewrite"} << QByteArray(":see <a href=\"x\">here</a> ")
            << QByteArray("SEE  website HERE</A>");
        // Replacements keep the case they have in the list; the text around them is put in upper
        // case.
        QTest::newRow("rewrite with list")
            << QStringList{"rewrite", "--list", lol} << QByteArray("that was lol")
            << QByteArray("THAT WAS laughing out loud");
        // For rewrite --acronyms is a bare switch; for speakable, below, it takes a file.
        QTest::newRow("rewrite acronyms") << QStringList{"rewrite", "--acronyms", "--list", lol}
                                          << QByteArray("lol") << QByteArray("laughing out loud");
        QTest::newRow("speakable plain") << QStringList{"speakable"} << QByteArray("hi 23/f/ny")
                                         << QByteArray("HI 23 YEAR OLD FEMALE FROM NEW YORK");
        // Case shows the source: a dictionary replacement comes out in upper case, an acronym's as
        // it is in its file.
        QTest::newRow("speakable with both")
            << QStringList{"speakable", "--dictionary", slang, "--acronyms", acronyms}
            << QByteArray("im gonna be late brb") << QByteArray("IM GOING TO BE LATE be right back");
        // The upper case proves that the dictionary replaced lol.
        QTest::newRow("speakable dictionary before acronyms")
            << QStringList{"speakable", "--dictionary", lol, "--acronyms", acronyms}
            << QByteArray("that was lol") << QByteArray("THAT WAS LAUGHING OUT LOUD");
    }

    // The output is compared byte for byte, so an added final line end would fail. A good run must
    // also leave standard error empty.
    void filters()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        const Run run = runProgram(args, input);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
        QVERIFY(run.err.isEmpty());
    }

    // The output is parsed, not compared as bytes, so any valid way of escaping passes as long as
    // the tab, quotes, backslash and é come back. Neither a nor b is the sender x, yet both chat
    // lines are returned.
    void splitWritesValidJson()
    {
        const Run run = runProgram({"split", "AIM_ChatWnd", "x"}, "a: \xc3\xa9\t\"q\"\\<BR>b: c");
        QCOMPARE(run.exitCode, 0);
        const QJsonDocument json = QJsonDocument::fromJson(run.out);
        QVERIFY(json.isArray());
        QCOMPARE(json.array().toVariantList(),
                 QVariantList({QString::fromUtf8(" \xc3\xa9\t\"q\"\\"), QStringLiteral(" c")}));
    }

    // Status 1 means the input had no end marker; wrong arguments give 2, as errors() checks.
    // Nothing is written, so a script can't mistake half a page for a result.
    void trimWithoutEndMarkerFails()
    {
        const Run run = runProgram({"trim", "AIM_IMessage"}, "<HTML><BODY>still loading");
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("no subcommand") << QStringList{} << QByteArray("missing subcommand");
        QTest::newRow("unknown subcommand") << QStringList{"shout"} << QByteArray("unknown subcommand shout");
        QTest::newRow("trim without class") << QStringList{"trim"} << QByteArray("missing window class");
        // split accepts this class, trim does not: each subcommand has its own set.
        QTest::newRow("trim unknown class")
            << QStringList{"trim", "IMWindowClass"} << QByteArray("unknown window class IMWindowClass");
        QTest::newRow("split without sender")
            << QStringList{"split", "AIM_ChatWnd"} << QByteArray("missing window class and sender");
        QTest::newRow("split --me without name")
            << QStringList{"split", "AIM_IMessage", "Bob", "--me"} << QByteArray("--me needs a value");
        QTest::newRow("unknown option")
            << QStringList{"strip", "--fast"} << QByteArray("unknown option --fast");
        QTest::newRow("extra argument")
            << QStringList{"expand", "now"} << QByteArray("unexpected argument now");
        QTest::newRow("missing list file") << QStringList{"rewrite", "--list", "/nonexistent/x.imt"}
                                           << QByteArray("cannot read dictionary /nonexistent/x.imt");
        // The path exists but can't be read as a file, so a mere check for existence would not do.
        QTest::newRow("list is a folder")
            << QStringList{"rewrite", "--list", "/"} << QByteArray("cannot read dictionary /");
        QTest::newRow("missing acronym file") << QStringList{"speakable", "--acronyms", "/nonexistent.imt"}
                                              << QByteArray("cannot read dictionary /nonexistent.imt");
        QTest::newRow("dictionary without file")
            << QStringList{"speakable", "--dictionary"} << QByteArray("--dictionary needs a value");
    }

    // The program gets some input, so the failure can only come from the arguments. Empty output
    // shows that none of it was passed on. The message is searched for, not compared, because the
    // usage text is printed as well.
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const Run run = runProgram(args, "text");
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(message), run.err.constData());
        QVERIFY(run.err.contains("usage:"));
    }
};

QTEST_GUILESS_MAIN(TestVocaliaText)
#include "tst_vocaliatext.moc"
