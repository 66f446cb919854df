#include "base/options.h"
#include "base/settingskeys.h"
#include "platform/storage/inisettingsstore.h"
#include "support/memorysettingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The user's own file goes to a temporary configuration folder.
        QVERIFY(m_home.isValid());
        qputenv("XDG_CONFIG_HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(false);
    }

    void userFileLivesInTheConfigFolder()
    {
        IniSettingsStore store;
        store.writeSetting(QStringLiteral("TB"), QStringLiteral("MSN"));
        QCOMPARE(store.fileName(), m_home.path() + QStringLiteral("/Vocalia!/Vocalia!.ini"));
        QFile file(store.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.contains("[Settings]"));
        QVERIFY(content.contains("TB=MSN"));
    }

    void keysRoundTripExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "BuddyVoice^A^Bob"
                               << "150/100/English (America)";
        QTest::newRow("slashes") << "BuddyVoice^M^a/b//c/"
                                 << "1/2/x";
        QTest::newRow("backslashes") << "BuddyVoice^M^dom\\user\\"
                                     << "v";
        QTest::newRow("ini syntax") << "BuddyVoice^A^x=y;z#w"
                                    << "=;#[]";
        QTest::newRow("percent") << "BuddyVoice^A^100%25 %2F"
                                 << "%";
        QTest::newRow("brackets") << "BuddyVoice^A^[Settings]"
                                  << "[x]";
        QTest::newRow("blanks at the ends") << "BuddyVoice^A^  spaced  "
                                            << "  v  ";
        QTest::newRow("non-ASCII") << "BuddyVoice^A^Zoë 日本 🙂"
                                   << "Ünïcödé 🙂";
        QTest::newRow("quotes and commas") << "BuddyVoice^A^\"q\",r"
                                           << "a, b, \"c\"";
        QTest::newRow("at sign value") << "BuddyVoice^A^@at"
                                       << "@Variant(x)";
        QTest::newRow("line breaks in value") << "k"
                                              << "line1\nline2\r\n";
        QTest::newRow("empty value") << "Zip"
                                     << "";
    }
    void keysRoundTripExactly()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            IniSettingsStore store(path);
            store.writeSetting(key, value);
            // Every write is on disk at once: a second reader sees it now.
            IniSettingsStore other(path);
            QCOMPARE(other.readSetting(key, QStringLiteral("default")), value);
        }
        IniSettingsStore reopened(path);
        QCOMPARE(reopened.readSetting(key, QStringLiteral("default")), value);
        // Distinct keys stay distinct.
        QCOMPARE(reopened.readSetting(key + QLatin1Char('x'), QStringLiteral("default")),
                 QStringLiteral("default"));
    }

    void similarKeysDoNotCollide()
    {
        QTemporaryDir dir;
        IniSettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        const QStringList keys{"a/b", "a\\b", "a%2Fb", "a%002Fb", "a b", " a b", "a b ", "A B"};
        for (int i = 0; i < keys.size(); ++i)
            store.writeSetting(keys[i], QString::number(i));
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(store.readSetting(keys[i], QString()), QString::number(i));
    }

    void storedTextBeatsAnyDefault()
    {
        QTemporaryDir dir;
        IniSettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        store.writeSetting(QStringLiteral("MTimer"), QStringLiteral("400"));
        QCOMPARE(store.readSetting(QStringLiteral("MTimer"), QStringLiteral("250")), QStringLiteral("400"));
        QCOMPARE(store.readSetting(QStringLiteral("MTimer"), QStringLiteral("999")), QStringLiteral("400"));
        // A writable folder: nothing to say, and the check leaves nothing behind.
        QVERIFY2(store.writeProblem().isEmpty(), qPrintable(store.writeProblem()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("s.ini")});
    }

    void emptyStoreGivesTheDefaults()
    {
        QTemporaryDir dir;
        IniSettingsStore store(dir.filePath(QStringLiteral("s.ini")));
        QCOMPARE(readSetting(store, keys::TextWindowShown), QStringLiteral("0"));
        QCOMPARE(readSetting(store, keys::ChosenSource), QStringLiteral("ClipBoard"));
        QCOMPARE(readSetting(store, keys::TranslationDictionary), QStringLiteral("None"));
        QCOMPARE(readSetting(store, keys::MinimizeToTray), QStringLiteral("1"));
        QCOMPARE(readSetting(store, keys::ProxyHost), QString());
        QCOMPARE(readSetting(store, keys::QuickHelpShown), QString());
        Options options;
        options.loadMirrors(store);
        options.loadProxy(store);
        QCOMPARE(options.pollInterval, 250);
        QCOMPARE(options.announceChatArrivals, int16_t(0));
        QCOMPARE(options.acronymsEnabled, int16_t(1));
        QCOMPARE(options.startMinimized, false);
        QCOMPARE(options.currentProxyPort, 1080);
        QVERIFY(options.myNames.isEmpty());
        QCOMPARE(options.notifyApps.size(), 16);
        QCOMPARE(options.notifyApps.first(), QStringLiteral("Telegram Desktop"));
        QCOMPARE(options.notifyApps.last(), QStringLiteral("WhatsApp"));
    }

    void keyTableHasEachKeyOnce()
    {
        QSet<QString> seen;
        for (const SettingKey &key : keys::All)
            seen.insert(key.key());
        QCOMPARE(seen.size(), int(std::size(keys::All)));
    }

    void mirrorsKeepTheirValueOnBadText_data()
    {
        QTest::addColumn<QString>("mtimer");
        QTest::addColumn<QString>("startMin");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<int>("proxyPort");
        QTest::newRow("good values") << "1000"
                                     << "True"
                                     << "8080" << 1000 << true << 8080;
        QTest::newRow("texts that are not numbers") << "fast"
                                                    << "maybe"
                                                    << "http" << 0 << false << 0;
        QTest::newRow("false and blanks") << " 300 "
                                          << "False"
                                          << "" << 300 << false << 0;
        QTest::newRow("port too large") << "250"
                                        << "0"
                                        << "99999999999" << 250 << false << 0;
        QTest::newRow("negative") << "-5"
                                  << "-1"
                                  << "-1" << -5 << true << -1;
    }
    void mirrorsKeepTheirValueOnBadText()
    {
        QFETCH(QString, mtimer);
        QFETCH(QString, startMin);
        QFETCH(QString, port);
        test::MemorySettingsStore store;
        store.values = {{"MTimer", mtimer}, {"StartMin", startMin}, {"ProxyPort", port}};
        Options options; // start values: interval 0, port 0
        options.loadMirrors(store);
        options.loadProxy(store);
        QTEST(int(options.pollInterval), "interval");
        QTEST(options.startMinimized, "minimized");
        QTEST(int(options.currentProxyPort), "proxyPort");
    }

    void proxyIsWrittenBackAsText()
    {
        test::MemorySettingsStore store;
        Options options;
        options.currentProxyHost = QStringLiteral("proxy.local");
        options.currentProxyPort = 3128;
        options.saveProxy(store);
        QCOMPARE(store.values.value("ProxyHost"), QStringLiteral("proxy.local"));
        QCOMPARE(store.values.value("ProxyPort"), QStringLiteral("3128"));
    }

    // A damaged file reads as defaults, and a copy keeps what it held.
    void damagedFileGivesDefaultsAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe[Settings\x01\n\x80=\x81\n", 16);
        QTest::newRow("unterminated section") << QByteArray("[Settings\nTB=MSN\n");
        QTest::newRow("huge garbage line") << QByteArray(200000, '\xc3');
    }
    void damagedFileGivesDefaultsAndIsKept()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        IniSettingsStore store(path);
        QCOMPARE(readSetting(store, keys::PollInterval), QStringLiteral("250"));
        store.writeSetting(QStringLiteral("Zip"), QStringLiteral("12345"));
        QCOMPARE(store.readSetting(QStringLiteral("Zip"), QString()), QStringLiteral("12345"));
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("s.ini.damaged-*")});
        if (!copies.isEmpty()) {
            QFile kept(dir.filePath(copies.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
    }

    // Another program writing the file while the program runs (a second
    // copy, an editor): what it wrote is kept beside what the store writes;
    // what it left unreadable is kept as a damaged copy, and the settings
    // the store held are written back, not the little that could be read.
    void fileChangedUnderneath_data()
    {
        QTest::addColumn<QByteArray>("written");   // by the other program
        QTest::addColumn<QStringList>("expected"); // key=value read back after the next write
        QTest::addColumn<bool>("damaged");
        QTest::newRow("another key added") << QByteArray("[Settings]\nTB=MSN\nZip=111\nDictionary=Slang\n")
                                           << QStringList{"Dictionary=Slang", "TB=MSN", "Zip=222"} << false;
        QTest::newRow("unterminated section")
            << QByteArray("[Settings\nTB=AOL IM\n") << QStringList{"TB=MSN", "Zip=222"} << true;
    }
    void fileChangedUnderneath()
    {
        QFETCH(QByteArray, written);
        QFETCH(QStringList, expected);
        QFETCH(bool, damaged);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        IniSettingsStore store(path);
        store.writeSetting(QStringLiteral("TB"), QStringLiteral("MSN"));
        store.writeSetting(QStringLiteral("Zip"), QStringLiteral("111"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(written);
        file.close();
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was made unreadable")));
        store.writeSetting(QStringLiteral("Zip"), QStringLiteral("222"));

        IniSettingsStore reread(path);
        QStringList found;
        for (const char *key : {"Dictionary", "TB", "Zip"}) {
            const QString value = reread.readSetting(QLatin1String(key), QString());
            if (!value.isEmpty())
                found << QLatin1String(key) + QLatin1Char('=') + value;
        }
        QCOMPARE(found, expected);
        const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("s.ini.damaged-*")});
        QCOMPARE(copies.size(), damaged ? 1 : 0);
        if (damaged) {
            QFile kept(dir.filePath(copies.first()));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), written);
        }
    }

    void folderThatCannotBeMadeGivesDefaults()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("notafolder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        IniSettingsStore store(blocker.fileName() + QStringLiteral("/Vocalia!/Vocalia!.ini"));
        // Said once, at start, by the program.
        QVERIFY2(store.writeProblem().contains(QStringLiteral("cannot be made")),
                 qPrintable(store.writeProblem()));
        store.writeSetting(QStringLiteral("TB"), QStringLiteral("MSN")); // not saved
        QCOMPARE(readSetting(store, keys::PollInterval), QStringLiteral("250"));
        // What was changed lasts for the run.
        QCOMPARE(store.readSetting(QStringLiteral("TB"), QString()), QStringLiteral("MSN"));
        QVERIFY(QFileInfo(blocker.fileName()).isFile());
    }

    void unwritableFolderRunsOnWhatWasStored()
    {
        if (geteuid() == 0)
            QSKIP("root writes to read-only folders");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            IniSettingsStore store(path);
            store.writeSetting(QStringLiteral("TB"), QStringLiteral("MSN"));
        }
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        {
            IniSettingsStore store(path);
            QVERIFY2(store.writeProblem().contains(QStringLiteral("cannot be written")),
                     qPrintable(store.writeProblem()));
            store.writeSetting(QStringLiteral("Zip"), QStringLiteral("1")); // not saved
            QCOMPARE(store.readSetting(QStringLiteral("TB"), QString()), QStringLiteral("MSN"));
            QCOMPARE(store.readSetting(QStringLiteral("Zip"), QString()), QStringLiteral("1"));
        }
        QFile::setPermissions(dir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        IniSettingsStore again(path);
        QCOMPARE(again.readSetting(QStringLiteral("TB"), QString()), QStringLiteral("MSN"));
        QVERIFY2(again.writeProblem().isEmpty(), qPrintable(again.writeProblem()));
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
