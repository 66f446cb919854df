#pragma once

#include <QString>

#include <optional>

namespace vocalia {

// Which accessible objects stand for the control classes the reader asks
// for, and how their text is given. Roles are AT-SPI roles (AtspiRole),
// passed as int so that this header needs no accessibility library.
namespace accessibleroles {

// What a search for a control class looks for.
enum class Sought {
    Nothing,    // a class no window here has
    Text,       // "WndAte32Class", "RichEdit20A", "RichEdit20W": a text control
    TabbedPane, // "_Oscar_TabGroup": the page tab list or what holds it
    List,       // "_Oscar_Tree": a tree, table or list
    Pane,       // "#32770": the dialog pane, the object searched in itself
};

Sought soughtFor(const QString &controlClass);
// Whether an object of role is what sought looks for.
bool isSought(Sought sought, int role);
// Whether title matches every accessible name (the clients' fixed titles,
// or no title at all) rather than only an equal one.
bool anyName(const QString &controlClass, const std::optional<QString> &title);
// The RichEdit classes give their text with CR LF line ends.
bool isRichEdit(const QString &controlClass);

bool isTextRole(int role);
// Whether an object of role may be a conversation view: a text, or in a Qt
// page also a label (Qt shows rich text views as labels).
bool isViewRole(int role, bool labelsToo);
bool isPageTabList(int role);
bool isListRole(int role);
// Rows of a list that are no items.
bool isHeaderOrBar(int role);
// Whether a search goes on among an object's children: a list's items and
// a text's parts are never controls of their own.
bool searchesInside(int role);

// Line ends as the platform's text controls give them (paragraph and line
// separators become LF); CR LF throughout when crlf.
QString lineEnds(QString text, bool crlf);

} // namespace accessibleroles

} // namespace vocalia
