// The setup's "Reading" page on a real settings file: each rule changed is
// on disk and in force at once, and a pattern that does not compile is
// refused and never stored.
#include "base/options.h"
#include "platform/storage/inisettingsstore.h"
#include "support/scriptedprompts.h"
#include "ui/setupdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;
using namespace vocalia::test;

namespace {

struct ReadingRig
{
    QTemporaryDir dir;
    QString fileName = dir.filePath(QStringLiteral("settings.ini"));
    IniSettingsStore store{fileName};
    Options options;
    ScriptedPrompts prompts;
    std::unique_ptr<SetupDialog> frm;

    // What the page asked to take, and the answers it gets.
    QStringList keysAsked;
    QStringList keysTakenElsewhere;

    SetupDialog &open(bool globalKeys = false, const DesktopNotes &notes = {})
    {
        options.loadMirrors(store);
        std::function<std::optional<QString>(GlobalCommand, const QString &)> chooseKey;
        if (globalKeys)
            chooseKey = [this](GlobalCommand command, const QString &key) -> std::optional<QString> {
                keysAsked << QStringLiteral("%1 %2").arg(int(command)).arg(key);
                if (keysTakenElsewhere.contains(key))
                    return QStringLiteral("The key %1 is already taken by another program.").arg(key);
                store.writeSetting(QStringLiteral("GlobalKeyStop"), key);
                return std::nullopt;
            };
        frm = std::make_unique<SetupDialog>(
            options, store, prompts, [](int) {}, nullptr, chooseKey, notes);
        frm->show();
        QTabWidget *tabs = frm->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        const int page = tabs->count() - 1;
        if (tabs->tabText(page) == u"Reading")
            tabs->setCurrentIndex(page);
        return *frm;
    }
    template <typename T> T *control(const QString &name) const
    {
        T *found = frm->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // What a fresh reader of the file finds.
    QString onDisk(const QString &key) const
    {
        return IniSettingsStore(fileName).readSetting(key, QStringLiteral("<absent>"));
    }
    void type(const QString &name, const QString &text)
    {
        auto *edit = control<QLineEdit>(name);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        // Leaving the field (Enter would press the dialog's OK as well).
        Q_EMIT edit->editingFinished();
    }
};

} // namespace

class TestReadingPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageShowsEveryRule()
    {
        ReadingRig rig;
        rig.store.writeSetting(QStringLiteral("IgnoreNames"), QStringLiteral("troll"));
        rig.store.writeSetting(QStringLiteral("IgnorePrefixes"), QStringLiteral("!/"));
        rig.store.writeSetting(QStringLiteral("MaxLength"), QStringLiteral("200"));
        rig.store.writeSetting(QStringLiteral("Emoji"), QStringLiteral("2"));
        rig.store.writeSetting(QStringLiteral("AnnounceSender"), QStringLiteral("1"));
        rig.open();
        const QTabWidget *tabs = rig.control<QTabWidget>(QStringLiteral("SSTab1"));
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("Reading"));
        QCOMPARE(rig.control<QLineEdit>(QStringLiteral("txtIgnoreNames"))->text(), QStringLiteral("troll"));
        QVERIFY(rig.control<QCheckBox>(QStringLiteral("chkIgnorePrefixes"))->isChecked());
        QCOMPARE(rig.control<QLineEdit>(QStringLiteral("txtIgnorePrefixes"))->text(), QStringLiteral("!/"));
        QCOMPARE(rig.control<QSpinBox>(QStringLiteral("spnMaxLength"))->value(), 200);
        QCOMPARE(rig.control<QComboBox>(QStringLiteral("cboEmoji"))->currentIndex(), 2);
        QCOMPARE(rig.control<QComboBox>(QStringLiteral("cboAnnounceSender"))->currentIndex(), 1);
        QCOMPARE(rig.control<QLineEdit>(QStringLiteral("txtSenderTemplate"))->text(),
                 QStringLiteral("%1 says"));
        QVERIFY(!rig.control<QCheckBox>(QStringLiteral("chkSqueezeRepeats"))->isChecked());
        QVERIFY(!rig.control<QCheckBox>(QStringLiteral("chkSpeakInLanguage"))->isChecked());
        QCOMPARE(rig.control<QSpinBox>(QStringLiteral("spnBacklog"))->value(), 0);
        QVERIFY(!rig.control<QLabel>(QStringLiteral("lblPatternError"))->isVisible());
    }

    void storedLanguageChoiceIsShown()
    {
        ReadingRig rig;
        rig.store.writeSetting(QStringLiteral("SpeakInLanguage"), QStringLiteral("1"));
        rig.open();
        QVERIFY(rig.control<QCheckBox>(QStringLiteral("chkSpeakInLanguage"))->isChecked());
        QVERIFY(rig.options.readingRules.speakInLanguage);
    }

    void changeIsStoredAndInForce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ignored names") << "txtIgnoreNames"
                                       << " troll, Spammer "
                                       << "IgnoreNames"
                                       << "troll, Spammer";
        QTest::newRow("pattern") << "txtIgnorePattern"
                                 << "^buy\\b"
                                 << "IgnorePattern"
                                 << "^buy\\b";
        QTest::newRow("keywords") << "txtOnlyKeywords"
                                  << "deploy"
                                  << "OnlyKeywords"
                                  << "deploy";
        QTest::newRow("template") << "txtSenderTemplate"
                                  << "from %1"
                                  << "SenderTemplate"
                                  << "from %1";
        QTest::newRow("length") << "spnMaxLength"
                                << "120"
                                << "MaxLength"
                                << "120";
        QTest::newRow("backlog") << "spnBacklog"
                                 << "10"
                                 << "Backlog"
                                 << "10";
        QTest::newRow("emoji") << "cboEmoji"
                               << "1"
                               << "Emoji"
                               << "1";
        QTest::newRow("sender") << "cboAnnounceSender"
                                << "2"
                                << "AnnounceSender"
                                << "2";
        QTest::newRow("repeats") << "chkSqueezeRepeats"
                                 << "on"
                                 << "SqueezeRepeats"
                                 << "1";
        QTest::newRow("in its language") << "chkSpeakInLanguage"
                                         << "on"
                                         << "SpeakInLanguage"
                                         << "1";
        QTest::newRow("bot commands") << "chkIgnorePrefixes"
                                      << "on"
                                      << "IgnorePrefixes"
                                      << "!";
    }
    void changeIsStoredAndInForce()
    {
        QFETCH(QString, control);
        QFETCH(QString, input);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        ReadingRig rig;
        rig.open();
        const ReadingRules before = rig.options.readingRules;
        if (control.startsWith(u"txt")) {
            rig.type(control, input);
        } else if (control.startsWith(u"spn")) {
            auto *number = rig.control<QSpinBox>(control);
            number->setFocus();
            number->selectAll();
            QTest::keyClicks(number, input);
        } else if (control.startsWith(u"cbo")) {
            rig.control<QComboBox>(control)->setCurrentIndex(input.toInt());
        } else {
            rig.control<QCheckBox>(control)->click();
        }
        QCOMPARE(rig.onDisk(key), stored);
        // In force without closing the dialog.
        const ReadingRules &now = rig.options.readingRules;
        if (key == u"IgnoreNames")
            QVERIFY(now.ignoredNames.contains(QStringLiteral("spammer")));
        else if (key == u"IgnorePattern")
            QVERIFY(now.ignorePattern.match(u"buy now") == MessagePattern::Match::Yes);
        else if (key == u"OnlyKeywords")
            QVERIFY(now.onlyMentions && !before.onlyMentions);
        else if (key == u"SenderTemplate")
            QCOMPARE(now.senderTemplate, stored);
        else if (key == u"MaxLength")
            QCOMPARE(now.maxLength, 120);
        else if (key == u"Backlog")
            QCOMPARE(now.backlog, 10);
        else if (key == u"Duck")
            ; // read from the file at each sentence (tst_speechducking)
        else if (key == u"Emoji")
            QCOMPARE(now.emoji, EmojiReading::Names);
        else if (key == u"AnnounceSender")
            QCOMPARE(now.announceSender, SenderAnnouncing::Always);
        else if (key == u"SqueezeRepeats")
            QVERIFY(now.squeezeRepeats);
        else if (key == u"SpeakInLanguage")
            QVERIFY(now.speakInLanguage && !before.speakInLanguage);
        else
            QVERIFY(now.ignorePrefixes.contains(U'!'));
    }

    void badPatternIsRefused()
    {
        ReadingRig rig;
        rig.store.writeSetting(QStringLiteral("IgnorePattern"), QStringLiteral("^spam"));
        rig.open();
        rig.type(QStringLiteral("txtIgnorePattern"), QStringLiteral("(a+"));
        const QLabel *error = rig.control<QLabel>(QStringLiteral("lblPatternError"));
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().contains(u"(a+") && error->text().contains(u"not saved"),
                 qPrintable(error->text()));
        QCOMPARE(rig.onDisk(QStringLiteral("IgnorePattern")), QStringLiteral("^spam"));
        QVERIFY(rig.options.readingRules.ignorePattern.match(u"spam") == MessagePattern::Match::Yes);

        // Mended, it is taken and the message goes.
        rig.type(QStringLiteral("txtIgnorePattern"), QStringLiteral("(a+)"));
        QVERIFY(!error->isVisible());
        QCOMPARE(rig.onDisk(QStringLiteral("IgnorePattern")), QStringLiteral("(a+)"));
    }

    void globalKeys()
    {
        ReadingRig rig;
        rig.open();
        QVERIFY(!rig.frm->findChild<QKeySequenceEdit *>(QStringLiteral("keyGlobalStop")));
        rig.frm.reset();

        rig.keysTakenElsewhere << QStringLiteral("Ctrl+Alt+X");
        rig.open(true);
        auto *stop = rig.control<QKeySequenceEdit>(QStringLiteral("keyGlobalStop"));
        QVERIFY(stop->keySequence().isEmpty());
        stop->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
        Q_EMIT stop->editingFinished();
        QCOMPARE(rig.keysAsked, QStringList{"0 Ctrl+Alt+S"});
        QCOMPARE(rig.onDisk(QStringLiteral("GlobalKeyStop")), QStringLiteral("Ctrl+Alt+S"));
        const QLabel *error = rig.control<QLabel>(QStringLiteral("lblKeyError"));
        QVERIFY(!error->isVisible());

        // Refused: said, and the edit shows the key that holds.
        stop->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+X")));
        Q_EMIT stop->editingFinished();
        QVERIFY(error->isVisible());
        QVERIFY(error->text().contains(u"another program"));
        QCOMPARE(stop->keySequence(), QKeySequence(QStringLiteral("Ctrl+Alt+S")));

        // "None" gives the key up.
        rig.control<QPushButton>(QStringLiteral("keyGlobalStopNone"))->click();
        QCOMPARE(rig.keysAsked.last(), QStringLiteral("0 "));
        QVERIFY(!error->isVisible());
        QVERIFY(stop->keySequence().isEmpty());
    }

    // A desktop without such keys: the stored ones are shown as kept, with
    // what to do instead; a clipboard read only with the focus is said.
    void desktopNotes()
    {
        ReadingRig rig;
        rig.store.writeSetting(QStringLiteral("GlobalKeyRepeat"), QStringLiteral("Ctrl+Alt+R"));
        rig.open();
        QVERIFY(!rig.frm->findChild<QLabel *>(QStringLiteral("lblKeysUnavailable")));
        QVERIFY(!rig.frm->findChild<QLabel *>(QStringLiteral("lblClipboardLimited")));
        rig.frm.reset();

        rig.open(false, {QStringLiteral("Copies are read only with the focus."),
                         QStringLiteral("Bind the desktop's own shortcuts to vocalia --stop.")});
        QVERIFY(!rig.frm->findChild<QKeySequenceEdit *>(QStringLiteral("keyGlobalRepeat")));
        const auto *kept = rig.control<QLabel>(QStringLiteral("keyGlobalRepeatKept"));
        QVERIFY2(kept->text().contains(u"Ctrl+Alt+R") && kept->text().contains(u"kept"),
                 qPrintable(kept->text()));
        QVERIFY(!rig.frm->findChild<QLabel *>(QStringLiteral("keyGlobalStopKept")));
        QCOMPARE(rig.control<QLabel>(QStringLiteral("lblKeysUnavailable"))->text(),
                 QStringLiteral("Bind the desktop's own shortcuts to vocalia --stop."));
        QCOMPARE(rig.control<QLabel>(QStringLiteral("lblClipboardLimited"))->text(),
                 QStringLiteral("Copies are read only with the focus."));
        // Nothing is dropped by showing it.
        QCOMPARE(rig.onDisk(QStringLiteral("GlobalKeyRepeat")), QStringLiteral("Ctrl+Alt+R"));
    }

    void botCommandsOffAgain()
    {
        ReadingRig rig;
        rig.store.writeSetting(QStringLiteral("IgnorePrefixes"), QStringLiteral("!"));
        rig.open();
        rig.control<QCheckBox>(QStringLiteral("chkIgnorePrefixes"))->click();
        QCOMPARE(rig.onDisk(QStringLiteral("IgnorePrefixes")), QString());
        QVERIFY(rig.options.readingRules.ignorePrefixes.isEmpty());
        QVERIFY(!rig.control<QLineEdit>(QStringLiteral("txtIgnorePrefixes"))->isEnabled());
    }
};

QTEST_MAIN(TestReadingPage)
#include "tst_readingpage.moc"
