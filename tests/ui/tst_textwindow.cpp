#include "base/runstate.h"
#include "platform/storage/inisettingsstore.h"
#include "ui/textwindow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace vocalia;

using Stored = QMap<QString, QString>;

namespace {
struct Rig
{
    QTemporaryDir dir;
    QString fileName = dir.filePath(QStringLiteral("settings.ini"));
    IniSettingsStore store{fileName};
    RunState state;

    QString onDisk(const char *key) const
    {
        return IniSettingsStore(fileName).readSetting(QString::fromLatin1(key), QStringLiteral("<absent>"));
    }
};

double twips(const QWidget &w)
{
    return 1440.0 / w.screen()->logicalDotsPerInchX();
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QString systemFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// A family that is installed here, other than the desktop's usual one.
QString otherInstalledFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &f : families) {
        if (f != systemFamily())
            return f;
    }
    return families.value(0);
}
} // namespace

class TestTextWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunSitsTopRight()
    {
        Rig rig;
        auto *frm = new TextWindow(rig.store, rig.state);
        QVERIFY(rig.state.textWindowOpen); // set although not shown yet
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        QTRY_COMPARE(frm->frameGeometry().right(), screenArea().right());
        const double t = twips(*frm);
        QCOMPARE(frm->windowTitle(), QStringLiteral("Text Window"));
        QCOMPARE(frm->size(), QSize(qRound(5280 / t), qRound(2505 / t)));
        QCOMPARE(frm->frameGeometry().top(), screenArea().top() + qRound(1 / t));
        // "MS Sans Serif" is not on this desktop: its usual font stands in.
        auto *combo = frm->findChild<QComboBox *>(QStringLiteral("ComboF"));
        QCOMPARE(combo->currentText(), systemFamily());
        auto *box = frm->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"));
        QCOMPARE(box->font().pointSize(), 18);
        QVERIFY(!(frm->windowFlags() & Qt::WindowMinimizeButtonHint));
        // The installed fonts, sorted.
        QStringList listed;
        for (int i = 0; i < combo->count(); ++i)
            listed << combo->itemText(i);
        QStringList sorted = listed;
        sorted.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, sorted);
        const QStringList installed = QFontDatabase::families();
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
                 QSet<QString>(installed.cbegin(), installed.cend()));
        frm->close();
    }

    void fontAndSizeComeBack()
    {
        Rig rig;
        const QString family = otherInstalledFamily();
        {
            QPointer<TextWindow> frm = new TextWindow(rig.store, rig.state);
            frm->show();
            auto *combo = frm->findChild<QComboBox *>(QStringLiteral("ComboF"));
            combo->setCurrentIndex(combo->findText(family));
            Q_EMIT combo->textActivated(family);
            frm->findChild<QScrollBar *>(QStringLiteral("HScroll1"))->setValue(42);
            auto *box = frm->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"));
            QCOMPARE(box->font().family(), family);
            QCOMPARE(box->font().pointSize(), 42);
            frm->resize(500, 300);
            frm->move(screenArea().topLeft() + QPoint(40, 60));
            frm->close();
            QTRY_VERIFY(frm.isNull()); // it goes away once closed
        }
        QCOMPARE(rig.onDisk("FFont"), family);
        QCOMPARE(rig.onDisk("FSize"), QStringLiteral("42"));
        QVERIFY(!rig.state.textWindowOpen);
        QVERIFY(rig.state.stopRequested);

        rig.state.stopRequested = false;
        auto *again = new TextWindow(rig.store, rig.state);
        again->show();
        QCOMPARE(again->findChild<QComboBox *>(QStringLiteral("ComboF"))->currentText(), family);
        QCOMPARE(again->findChild<QScrollBar *>(QStringLiteral("HScroll1"))->value(), 42);
        QCOMPARE(again->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"))->font().pointSize(), 42);
        QCOMPARE(again->size(), QSize(500, 300));
        QCOMPARE(again->pos(), screenArea().topLeft() + QPoint(40, 60));
        again->close();
    }

    void storedValuesThatCannotBeUsed_data()
    {
        QTest::addColumn<Stored>("stored");
        QTest::addColumn<int>("fontSize");
        QTest::newRow("far off-screen") << Stored{{"FLeft", "9000000"}, {"FTop", "-9000000"}} << 18;
        QTest::newRow("not numbers")
            << Stored{{"FLeft", "left"}, {"FTop", "x"}, {"FWidth", "wide"}, {"FHeight", "NaN"}} << 18;
        QTest::newRow("huge size") << Stored{{"FWidth", "1e300"}, {"FHeight", "1e300"}} << 18;
        QTest::newRow("no size") << Stored{{"FWidth", "0"}, {"FHeight", "-10"}} << 18;
        QTest::newRow("font size 0") << Stored{{"FSize", "0"}} << 18;
        QTest::newRow("font size 10000") << Stored{{"FSize", "10000"}} << 18;
        QTest::newRow("font size text") << Stored{{"FSize", "big"}} << 18;
        QTest::newRow("font size 200 stands") << Stored{{"FSize", "200"}} << 200;
        QTest::newRow("font size 1 stands") << Stored{{"FSize", "1"}} << 1;
        QTest::newRow("uninstalled font") << Stored{{"FFont", "No Such Font 1234"}} << 18;
    }
    void storedValuesThatCannotBeUsed()
    {
        QFETCH(Stored, stored);
        QFETCH(int, fontSize);
        Rig rig;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            rig.store.writeSetting(it.key(), it.value());
        auto *frm = new TextWindow(rig.store, rig.state);
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        // Always wholly on the screen, never smaller than its controls need.
        QTRY_VERIFY(screenArea().contains(frm->frameGeometry()));
        QVERIFY(frm->width() >= frm->minimumWidth() && frm->height() >= frm->minimumHeight());
        QCOMPARE(frm->findChild<QScrollBar *>(QStringLiteral("HScroll1"))->value(), fontSize);
        QCOMPARE(frm->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"))->font().pointSize(), fontSize);
        QVERIFY(QFontDatabase::families().contains(
            frm->findChild<QComboBox *>(QStringLiteral("ComboF"))->currentText()));
        frm->close();
        // What is stored back can be used next time.
        QVERIFY(rig.onDisk("FWidth").toDouble() > 0);
        QVERIFY(QFontDatabase::families().contains(rig.onDisk("FFont")));
    }

    void textCannotBeTypedButCanBeMovedThrough()
    {
        Rig rig;
        auto *frm = new TextWindow(rig.store, rig.state);
        frm->show();
        frm->setText(QStringLiteral("hello there\nsecond line"));
        auto *box = frm->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"));
        box->setFocus();
        box->moveCursor(QTextCursor::Start);
        QTest::keyClicks(box, QStringLiteral("typed"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(frm->text(), QStringLiteral("hello there\nsecond line"));
        QCOMPARE(box->textCursor().position(), 0);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(box->textCursor().position(), 2);
        QTest::keyClick(box, Qt::Key_End);
        QCOMPARE(box->textCursor().position(), 11);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->textCursor().blockNumber(), 1);
        QTest::keyClick(box, Qt::Key_Home);
        QCOMPARE(box->textCursor().positionInBlock(), 0);
        // Writing replaces the whole text.
        frm->setText(QStringLiteral("new"));
        QCOMPARE(frm->text(), QStringLiteral("new"));
        frm->close();
    }

    void closingWhileMaximisedStoresTheNormalPlace()
    {
        Rig rig;
        auto *frm = new TextWindow(rig.store, rig.state);
        frm->show();
        frm->resize(450, 280);
        frm->move(screenArea().topLeft() + QPoint(30, 30));
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        frm->showMaximized();
        QTRY_VERIFY(frm->isMaximized());
        frm->close();
        const double t = 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        QCOMPARE(rig.onDisk("FWidth").toDouble(), qRound(450 * t) * 1.0);
        QCOMPARE(rig.onDisk("FHeight").toDouble(), qRound(280 * t) * 1.0);
    }

    void theTextBoxFollowsTheWindow()
    {
        Rig rig;
        auto *frm = new TextWindow(rig.store, rig.state);
        frm->show();
        frm->resize(600, 400);
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        const double t = twips(*frm);
        auto *box = frm->findChild<QPlainTextEdit *>(QStringLiteral("txtWords"));
        const QSize outer = frm->frameGeometry().size();
        QCOMPARE(box->pos(), QPoint(0, 0));
        QVERIFY(qAbs(box->width() - qRound(outer.width() - 100 / t)) <= 1);
        QVERIFY(qAbs(box->height() - qRound(outer.height() - 1150 / t)) <= 1);
        QWidget *frame = frm->findChild<QWidget *>(QStringLiteral("Frame1"));
        QVERIFY(qAbs(frame->y() - (box->height() + qRound(100 / t))) <= 1);
        QCOMPARE(frame->x(), qRound(120 / t));
        QVERIFY(frame->geometry().bottom() <= frm->height());
        frm->close();
    }
};

QTEST_MAIN(TestTextWindow)
#include "tst_textwindow.moc"
