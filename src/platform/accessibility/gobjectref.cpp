#include "platform/accessibility/gobjectref.h"

#include <glib-object.h>

namespace vocalia::gobject {

void *ref(void *object)
{
    return g_object_ref(object);
}

void unref(void *object)
{
    g_object_unref(object);
}

} // namespace vocalia::gobject
