#include "platform/accessibility/accessibleroles.h"

#include <atspi/atspi-constants.h>

namespace vocalia::accessibleroles {

Sought soughtFor(const QString &controlClass)
{
    if (controlClass == QLatin1String("WndAte32Class") || isRichEdit(controlClass))
        return Sought::Text;
    if (controlClass == QLatin1String("_Oscar_TabGroup"))
        return Sought::TabbedPane;
    if (controlClass == QLatin1String("_Oscar_Tree"))
        return Sought::List;
    if (controlClass == QLatin1String("#32770"))
        return Sought::Pane;
    return Sought::Nothing;
}

bool isSought(Sought sought, int role)
{
    switch (sought) {
    case Sought::Text:
        return isTextRole(role);
    case Sought::TabbedPane:
        return role == ATSPI_ROLE_PAGE_TAB_LIST;
    case Sought::List:
        return isListRole(role);
    case Sought::Pane:
    case Sought::Nothing:
        return false;
    }
    return false;
}

bool anyName(const QString &controlClass, const std::optional<QString> &title)
{
    if (!title)
        return true;
    if (controlClass == QLatin1String("WndAte32Class"))
        return *title == QLatin1String("AteWindow");
    return (isRichEdit(controlClass) || controlClass == QLatin1String("_Oscar_Tree")) && title->isEmpty();
}

bool isRichEdit(const QString &controlClass)
{
    return controlClass == QLatin1String("RichEdit20A") || controlClass == QLatin1String("RichEdit20W");
}

bool isTextRole(int role)
{
    switch (role) {
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_TERMINAL:
    case ATSPI_ROLE_PARAGRAPH:
        return true;
    default:
        return false;
    }
}

bool isListRole(int role)
{
    switch (role) {
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TABLE:
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX:
        return true;
    default:
        return false;
    }
}

bool isHeaderOrBar(int role)
{
    switch (role) {
    case ATSPI_ROLE_TABLE_COLUMN_HEADER:
    case ATSPI_ROLE_TABLE_ROW_HEADER:
    case ATSPI_ROLE_COLUMN_HEADER:
    case ATSPI_ROLE_ROW_HEADER:
    case ATSPI_ROLE_HEADER:
    case ATSPI_ROLE_SCROLL_BAR:
        return true;
    default:
        return false;
    }
}

bool isViewRole(int role, bool labelsToo)
{
    return isTextRole(role) || (labelsToo && role == ATSPI_ROLE_LABEL);
}

bool isPageTabList(int role)
{
    return role == ATSPI_ROLE_PAGE_TAB_LIST;
}

bool searchesInside(int role)
{
    return !isListRole(role) && !isTextRole(role);
}

QString lineEnds(QString text, bool crlf)
{
    text.replace(QChar(0x2029), QLatin1Char('\n')).replace(QChar(0x2028), QLatin1Char('\n'));
    if (crlf)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace vocalia::accessibleroles
