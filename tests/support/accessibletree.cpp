#include "support/accessibletree.h"

#include <atspi/atspi.h>

#include <memory>

namespace vocalia::test {

namespace {

// Bounds on the walk: a program's tree is far smaller, a broken one may
// be endless.
constexpr int MaxDepth = 60;
constexpr int MaxChildren = 2000;

struct ObjectUnref
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, ObjectUnref>;

QString taken(gchar *text)
{
    const QString copy = QString::fromUtf8(text);
    g_free(text);
    return copy;
}

QString textOf(AtspiAccessible *object)
{
    std::unique_ptr<AtspiText, ObjectUnref> text(atspi_accessible_get_text_iface(object));
    if (!text)
        return QString();
    const gint length = atspi_text_get_character_count(text.get(), nullptr);
    return length > 0 ? taken(atspi_text_get_text(text.get(), 0, length, nullptr)) : QString();
}

bool shows(AtspiAccessible *object, const QString &fragment, int depth)
{
    if (taken(atspi_accessible_get_name(object, nullptr)).contains(fragment) ||
        textOf(object).contains(fragment))
        return true;
    if (depth >= MaxDepth)
        return false;
    const gint count = qMin(atspi_accessible_get_child_count(object, nullptr), MaxChildren);
    for (gint i = 0; i < count; ++i) {
        const Accessible child(atspi_accessible_get_child_at_index(object, i, nullptr));
        if (child && shows(child.get(), fragment, depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool accessibleTextShows(const QString &application, const QString &fragment)
{
    atspi_init();
    const Accessible desktop(atspi_get_desktop(0));
    if (!desktop)
        return false;
    const gint count = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint i = 0; i < count; ++i) {
        const Accessible program(atspi_accessible_get_child_at_index(desktop.get(), i, nullptr));
        if (!program || taken(atspi_accessible_get_name(program.get(), nullptr))
                                .compare(application, Qt::CaseInsensitive) != 0)
            continue;
        if (shows(program.get(), fragment, 0))
            return true;
    }
    return false;
}

} // namespace vocalia::test
