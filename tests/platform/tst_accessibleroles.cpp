// Which accessible objects stand for the control classes the reader asks
// for, and how their text is given.
#include "platform/accessibility/accessibleroles.h"

#include <QTest>

#include <atspi/atspi-constants.h>

using namespace vocalia;
using namespace vocalia::accessibleroles;

Q_DECLARE_METATYPE(vocalia::accessibleroles::Sought)

class TestAccessibleRoles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void controlClasses_data()
    {
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<Sought>("sought");
        QTest::addColumn<bool>("richEdit");

        QTest::newRow("conversation view") << "WndAte32Class" << Sought::Text << false;
        QTest::newRow("RichEdit ANSI") << "RichEdit20A" << Sought::Text << true;
        QTest::newRow("RichEdit wide") << "RichEdit20W" << Sought::Text << true;
        QTest::newRow("tab group") << "_Oscar_TabGroup" << Sought::TabbedPane << false;
        QTest::newRow("tree") << "_Oscar_Tree" << Sought::List << false;
        QTest::newRow("dialog") << "#32770" << Sought::Pane << false;
        QTest::newRow("other class") << "Edit" << Sought::Nothing << false;
        QTest::newRow("no class") << "" << Sought::Nothing << false;
        QTest::newRow("case matters") << "richedit20a" << Sought::Nothing << false;
        QTest::newRow("another RichEdit") << "RichEdit50W" << Sought::Nothing << false;
    }

    void controlClasses()
    {
        QFETCH(QString, controlClass);
        QFETCH(Sought, sought);
        QFETCH(bool, richEdit);

        QCOMPARE(soughtFor(controlClass), sought);
        QCOMPARE(isRichEdit(controlClass), richEdit);
    }

    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("list");
        QTest::addColumn<bool>("headerOrBar");

        QTest::newRow("text") << int(ATSPI_ROLE_TEXT) << true << false << false;
        QTest::newRow("document text") << int(ATSPI_ROLE_DOCUMENT_TEXT) << true << false << false;
        QTest::newRow("document frame") << int(ATSPI_ROLE_DOCUMENT_FRAME) << true << false << false;
        QTest::newRow("document web") << int(ATSPI_ROLE_DOCUMENT_WEB) << true << false << false;
        QTest::newRow("entry") << int(ATSPI_ROLE_ENTRY) << true << false << false;
        QTest::newRow("editbar") << int(ATSPI_ROLE_EDITBAR) << true << false << false;
        QTest::newRow("terminal") << int(ATSPI_ROLE_TERMINAL) << true << false << false;
        QTest::newRow("paragraph") << int(ATSPI_ROLE_PARAGRAPH) << true << false << false;
        QTest::newRow("tree") << int(ATSPI_ROLE_TREE) << false << true << false;
        QTest::newRow("tree table") << int(ATSPI_ROLE_TREE_TABLE) << false << true << false;
        QTest::newRow("table") << int(ATSPI_ROLE_TABLE) << false << true << false;
        QTest::newRow("list") << int(ATSPI_ROLE_LIST) << false << true << false;
        QTest::newRow("list box") << int(ATSPI_ROLE_LIST_BOX) << false << true << false;
        QTest::newRow("table column header") << int(ATSPI_ROLE_TABLE_COLUMN_HEADER) << false << false << true;
        QTest::newRow("table row header") << int(ATSPI_ROLE_TABLE_ROW_HEADER) << false << false << true;
        QTest::newRow("column header") << int(ATSPI_ROLE_COLUMN_HEADER) << false << false << true;
        QTest::newRow("row header") << int(ATSPI_ROLE_ROW_HEADER) << false << false << true;
        QTest::newRow("header") << int(ATSPI_ROLE_HEADER) << false << false << true;
        QTest::newRow("scroll bar") << int(ATSPI_ROLE_SCROLL_BAR) << false << false << true;
        QTest::newRow("list item") << int(ATSPI_ROLE_LIST_ITEM) << false << false << false;
        QTest::newRow("table cell") << int(ATSPI_ROLE_TABLE_CELL) << false << false << false;
        QTest::newRow("label") << int(ATSPI_ROLE_LABEL) << false << false << false;
        QTest::newRow("panel") << int(ATSPI_ROLE_PANEL) << false << false << false;
        QTest::newRow("frame") << int(ATSPI_ROLE_FRAME) << false << false << false;
        QTest::newRow("page tab list") << int(ATSPI_ROLE_PAGE_TAB_LIST) << false << false << false;
        QTest::newRow("page tab") << int(ATSPI_ROLE_PAGE_TAB) << false << false << false;
        QTest::newRow("push button") << int(ATSPI_ROLE_PUSH_BUTTON) << false << false << false;
        QTest::newRow("invalid") << int(ATSPI_ROLE_INVALID) << false << false << false;
    }

    // A search goes into everything but lists and texts, whose parts are no
    // controls of their own.
    void roles()
    {
        QFETCH(int, role);
        QFETCH(bool, text);
        QFETCH(bool, list);
        QFETCH(bool, headerOrBar);

        QCOMPARE(isTextRole(role), text);
        QCOMPARE(isListRole(role), list);
        QCOMPARE(isHeaderOrBar(role), headerOrBar);
        QCOMPARE(searchesInside(role), !text && !list);
    }

    void sought_data()
    {
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("sought");

        const QStringList textClasses = {"WndAte32Class", "RichEdit20A", "RichEdit20W"};
        for (const QString &c : textClasses) {
            const auto row = [&c](const char *role) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(c), role) << c;
            };
            row("text") << int(ATSPI_ROLE_TEXT) << true;
            row("paragraph") << int(ATSPI_ROLE_PARAGRAPH) << true;
            row("entry") << int(ATSPI_ROLE_ENTRY) << true;
            row("document web") << int(ATSPI_ROLE_DOCUMENT_WEB) << true;
            row("terminal") << int(ATSPI_ROLE_TERMINAL) << true;
            row("label") << int(ATSPI_ROLE_LABEL) << false;
            row("list") << int(ATSPI_ROLE_LIST) << false;
            row("page tab list") << int(ATSPI_ROLE_PAGE_TAB_LIST) << false;
        }
        QTest::newRow("tree: tree") << "_Oscar_Tree" << int(ATSPI_ROLE_TREE) << true;
        QTest::newRow("tree: tree table") << "_Oscar_Tree" << int(ATSPI_ROLE_TREE_TABLE) << true;
        QTest::newRow("tree: table") << "_Oscar_Tree" << int(ATSPI_ROLE_TABLE) << true;
        QTest::newRow("tree: list") << "_Oscar_Tree" << int(ATSPI_ROLE_LIST) << true;
        QTest::newRow("tree: list box") << "_Oscar_Tree" << int(ATSPI_ROLE_LIST_BOX) << true;
        QTest::newRow("tree: list item") << "_Oscar_Tree" << int(ATSPI_ROLE_LIST_ITEM) << false;
        QTest::newRow("tree: text") << "_Oscar_Tree" << int(ATSPI_ROLE_TEXT) << false;
        QTest::newRow("tree: page tab list") << "_Oscar_Tree" << int(ATSPI_ROLE_PAGE_TAB_LIST) << false;
        QTest::newRow("tab group: page tab list")
            << "_Oscar_TabGroup" << int(ATSPI_ROLE_PAGE_TAB_LIST) << true;
        QTest::newRow("tab group: page tab") << "_Oscar_TabGroup" << int(ATSPI_ROLE_PAGE_TAB) << false;
        QTest::newRow("tab group: list") << "_Oscar_TabGroup" << int(ATSPI_ROLE_LIST) << false;
        QTest::newRow("tab group: text") << "_Oscar_TabGroup" << int(ATSPI_ROLE_TEXT) << false;
        // The dialog pane is the object searched in itself, never a child.
        QTest::newRow("dialog: dialog") << "#32770" << int(ATSPI_ROLE_DIALOG) << false;
        QTest::newRow("dialog: text") << "#32770" << int(ATSPI_ROLE_TEXT) << false;
        QTest::newRow("dialog: list") << "#32770" << int(ATSPI_ROLE_LIST) << false;
        QTest::newRow("other class: text") << "Edit" << int(ATSPI_ROLE_TEXT) << false;
        QTest::newRow("other class: list") << "Edit" << int(ATSPI_ROLE_LIST) << false;
    }

    void sought()
    {
        QFETCH(QString, controlClass);
        QFETCH(int, role);
        QFETCH(bool, sought);

        QCOMPARE(isSought(soughtFor(controlClass), role), sought);
    }

    void anyName_data()
    {
        QTest::addColumn<QString>("controlClass");
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("anyName");

        const QStringList classes = {"WndAte32Class",   "RichEdit20A", "RichEdit20W",
                                     "_Oscar_TabGroup", "_Oscar_Tree", "#32770"};
        for (const QString &c : classes)
            QTest::addRow("%s, no title", qPrintable(c)) << c << false << QString() << true;
        QTest::newRow("conversation view, its fixed title") << "WndAte32Class" << true << "AteWindow" << true;
        QTest::newRow("conversation view, empty title") << "WndAte32Class" << true << "" << false;
        QTest::newRow("conversation view, other title") << "WndAte32Class" << true << "Chat" << false;
        QTest::newRow("conversation view, title in lower case")
            << "WndAte32Class" << true << "atewindow" << false;
        QTest::newRow("RichEdit ANSI, empty title") << "RichEdit20A" << true << "" << true;
        QTest::newRow("RichEdit wide, empty title") << "RichEdit20W" << true << "" << true;
        QTest::newRow("RichEdit ANSI, a title") << "RichEdit20A" << true << "Input" << false;
        QTest::newRow("RichEdit wide, the conversation view's title")
            << "RichEdit20W" << true << "AteWindow" << false;
        QTest::newRow("tree, empty title") << "_Oscar_Tree" << true << "" << true;
        QTest::newRow("tree, a title") << "_Oscar_Tree" << true << "Buddy List" << false;
        QTest::newRow("tab group, empty title") << "_Oscar_TabGroup" << true << "" << false;
        QTest::newRow("tab group, a title") << "_Oscar_TabGroup" << true << "Online" << false;
    }

    void anyName()
    {
        QFETCH(QString, controlClass);
        QFETCH(bool, hasTitle);
        QFETCH(QString, title);
        QFETCH(bool, anyName);

        const std::optional<QString> wanted = hasTitle ? std::optional<QString>(title) : std::nullopt;
        QCOMPARE(accessibleroles::anyName(controlClass, wanted), anyName);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("empty, CR LF") << "" << true << "";
        QTest::newRow("one line") << "hello" << true << "hello";
        QTest::newRow("LF kept") << "a\nb" << false << "a\nb";
        QTest::newRow("LF to CR LF") << "a\nb\n" << true << "a\r\nb\r\n";
        QTest::newRow("CR LF kept") << "a\r\nb" << false << "a\r\nb";
        QTest::newRow("CR LF not doubled") << "a\r\nb" << true << "a\r\nb";
        QTest::newRow("mixed to CR LF") << "a\r\nb\nc" << true << "a\r\nb\r\nc";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << false << "a\nb";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << false << "a\nb";
        QTest::newRow("separators to CR LF") << QStringLiteral("a\u2029b\u2028c") << true << "a\r\nb\r\nc";
        QTest::newRow("lone CR kept") << "a\rb" << true << "a\rb";
        QTest::newRow("blank lines") << "a\n\n" << true << "a\r\n\r\n";
    }

    void lineEnds()
    {
        QFETCH(QString, text);
        QFETCH(bool, crlf);
        QFETCH(QString, expected);

        QCOMPARE(accessibleroles::lineEnds(text, crlf), expected);
    }
};

QTEST_GUILESS_MAIN(TestAccessibleRoles)
#include "tst_accessibleroles.moc"
