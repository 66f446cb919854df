#include "platform/accessibility/accessibleroles.h"
#include "platform/accessibility/atspiaccessibility.h"
#include "platform/accessibility/atspicall.h"

#include <algorithm>
#include <limits>

// How controls' texts and lists' items are read: texts in ranges of bounded
// size, each range a call of its own; items by their names, their texts or
// the labels inside them.

namespace vocalia {

using namespace accessibleroles;
using namespace atspidetail;

QString AtspiAccessibility::textOf(AtspiAccessible *object, Call &call)
{
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(object));
    if (!text)
        return QString();
    QString s = takeTextRange(atspi_text_get_text(text.get(), 0, -1, call.out()));
    return call.failed() ? QString() : s;
}

namespace {

constexpr int MaxListItems = 20000;

// A control's text read through the accessibility bus, range by range, each
// range a call with its own time-out. Once one runs out, the program is not
// asked again in the same read.
class BusText : public RangedText
{
public:
    BusText(AtspiText *text, AtspiAccessibility::Call &call, UnansweringPrograms &unanswering)
        : m_text(text), m_call(call), m_unanswering(unanswering)
    {
    }
    std::optional<qint64> characterCount() override
    {
        const int count = atspi_text_get_character_count(m_text, m_call.out());
        if (m_call.failed() || count < 0)
            return std::nullopt;
        m_call.answered();
        return count;
    }
    std::optional<QString> characters(qint64 start, qint64 end) override
    {
        if (!m_unanswering.answering(m_call.pid))
            return std::nullopt;
        constexpr qint64 Most = std::numeric_limits<int>::max();
        QString s = takeTextRange(atspi_text_get_text(m_text, static_cast<int>(std::min(start, Most)),
                                                      static_cast<int>(std::min(end, Most)), m_call.out()));
        if (m_call.failed())
            return std::nullopt;
        m_call.answered();
        return s;
    }

private:
    AtspiText *m_text;
    AtspiAccessibility::Call &m_call;
    UnansweringPrograms &m_unanswering;
};

} // namespace

std::optional<QString> AtspiAccessibility::text(Id control)
{
    const TextSince read = textSince(control, QString(), -1, std::numeric_limits<int>::max());
    if (read.end < 0)
        return std::nullopt;
    return read.text;
}

TextSince AtspiAccessibility::textSince(Id control, const QString &seen, qint64 seenEnd,
                                        qint64 mostCharacters)
{
    const Node *n = node(control);
    if (!n || !m_unanswering.answering(n->pid))
        return {};
    const auto text = GObjectRef<AtspiText>::adopt(atspi_accessible_get_text_iface(n->object.get()));
    if (!text)
        return {};
    const bool crlf = n->crlf;
    const std::uint32_t pid = n->pid;
    Call call(*this, pid);
    BusText busText(text.get(), call, m_unanswering);
    // What reads of this program's texts found out about how it counts.
    if (const auto known = m_textUnits.find(pid); known != m_textUnits.end())
        busText.units = known->second;
    // Controls that give their lines with CR LF are compared whole: their
    // text is not the characters the bus counts.
    TextSince read = crlf ? readTextSince(busText, QString(), -1, mostCharacters)
                          : readTextSince(busText, seen, seenEnd, mostCharacters);
    if (busText.units != TextUnits::CodePoints)
        m_textUnits[pid] = busText.units;
    if (read.end < 0) {
        // Gone or hung: found afresh next time.
        forget(control);
        return {};
    }
    if (crlf)
        read.text = lineEnds(std::move(read.text), true);
    return read;
}

QString AtspiAccessibility::itemText(AtspiAccessible *item, std::uint32_t pid)
{
    Call call(*this, pid);
    QString s = takeUtf8(atspi_accessible_get_name(item, call.out()));
    if (call.failed())
        return QString();
    if (s.isEmpty())
        s = textOf(item, call);
    if (s.isEmpty()) {
        // A row that shows its text in a label inside (GTK list boxes).
        const auto label = Object::adopt(atspi_accessible_get_child_at_index(item, 0, call.out()));
        if (!call.failed() && label) {
            s = takeUtf8(atspi_accessible_get_name(label.get(), call.out()));
            if (call.failed())
                s.clear();
            if (s.isEmpty())
                s = textOf(label.get(), call);
        }
    }
    return lineEnds(std::move(s), false);
}

std::optional<QStringList> AtspiAccessibility::listItems(Id list)
{
    const Node *n = node(list);
    if (!n || !m_unanswering.answering(n->pid))
        return std::nullopt;
    const Node current = *n;
    QStringList items;
    Call call(*this, current.pid);
    if (const auto table =
            GObjectRef<AtspiTable>::adopt(atspi_accessible_get_table_iface(current.object.get()))) {
        const int rows = atspi_table_get_n_rows(table.get(), call.out());
        if (call.failed()) {
            forget(list);
            return std::nullopt;
        }
        for (int r = 0; r < std::min(rows, MaxListItems) && m_unanswering.answering(current.pid); ++r) {
            const auto cell = Object::adopt(atspi_table_get_accessible_at(table.get(), r, 0, call.out()));
            if (call.failed() || !cell) {
                items << QString();
                continue;
            }
            items << itemText(cell.get(), current.pid);
        }
        return items;
    }
    const int count = atspi_accessible_get_child_count(current.object.get(), call.out());
    if (call.failed()) {
        forget(list);
        return std::nullopt;
    }
    for (int i = 0; i < std::min(count, MaxListItems) && m_unanswering.answering(current.pid); ++i) {
        const auto child =
            Object::adopt(atspi_accessible_get_child_at_index(current.object.get(), i, call.out()));
        if (call.failed() || !child)
            continue;
        const AtspiRole role = atspi_accessible_get_role(child.get(), call.out());
        if (!call.failed() && !isHeaderOrBar(role))
            items << itemText(child.get(), current.pid);
    }
    return items;
}

} // namespace vocalia
