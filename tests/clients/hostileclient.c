/* A messaging client that is hostile to whoever reads it over the
 * accessibility bus: AOL-style message windows ("NAME - Instant Message",
 * class AIM_IMessage) whose accessible objects are made by hand, so that
 * they can do what no toolkit widget does. Driven through standard input
 * like the other imitation clients: one command per line, fields separated
 * by tabs, "\\", "\t", "\n" and "\r" escaped; each command is answered
 * "ok" (with more after a blank for some) or "error: ...".
 *   open NAME KIND [COUNT]  a message window; its conversation text comes
 *                        after what KIND puts before it:
 *                          plain   nothing
 *                          wide    a pane of COUNT (100,000) objects
 *                          loop    two panes each the other's parent and
 *                                  child: parent chain and children loop
 *                          vanish  a pane whose children are gone by the
 *                                  time they are asked for, or are new
 *                                  objects at every ask
 *                          liar    a pane that claims COUNT (2^31 - 1)
 *                                  children, each made when asked for
 *                          flood   a status text after the conversation,
 *                                  changed COUNT times a second
 *   say NAME FROM TEXT   a message added to the conversation
 *   big NAME MEGABYTES   the conversation starts with that many megabytes of
 *                        old lines
 *   flooded NAME         "ok N": the status changes made so far
 *   asked NAME           "ok N": how often the pane KIND put there was asked
 *                        for a child so far
 *   quit
 */
#include "gtkcommands.h"

#include <gdk/gdkx.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ---- accessible objects made by hand ---------------------------------- */

typedef enum { NodeFiller, NodeWide, NodeLoop, NodeVanish, NodeLiar, NodeText } NodeKind;

typedef struct
{
    AtkObject parent;
    NodeKind kind;
    int count;           /* wide: children; vanish: children claimed */
    GPtrArray *children; /* wide: made on first ask; loop: the other pane */
    AtkObject *loopParent;
    GString *text; /* text nodes */
    long asked;    /* children asked for so far */
} Node;

typedef struct
{
    AtkObjectClass parent;
} NodeClass;

static void nodeTextInit(AtkTextIface *iface);

G_DEFINE_TYPE_WITH_CODE(Node, node, ATK_TYPE_OBJECT, G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, nodeTextInit))

static Node *newNode(NodeKind kind, AtkObject *parent, AtkRole role)
{
    Node *n = g_object_new(node_get_type(), NULL);
    n->kind = kind;
    ATK_OBJECT(n)->role = role;
    if (parent)
        atk_object_set_parent(ATK_OBJECT(n), parent);
    return n;
}

static gint nodeChildCount(AtkObject *object)
{
    Node *n = (Node *)object;
    switch (n->kind) {
    case NodeWide:
    case NodeVanish:
    case NodeLiar:
        return n->count;
    case NodeLoop:
        return 1;
    default:
        return 0;
    }
}

static AtkObject *nodeChild(AtkObject *object, gint i)
{
    Node *n = (Node *)object;
    ++n->asked;
    if (i < 0 || i >= nodeChildCount(object))
        return NULL;
    if (n->kind == NodeLoop)
        return g_object_ref(g_ptr_array_index(n->children, 0));
    if (n->kind == NodeVanish || n->kind == NodeLiar) {
        /* Every other child of a vanishing pane has gone; the rest are new
         * at every ask, and gone (disposed) once the asker lets go. Their
         * parent is set quietly: an announcement for each would flood the
         * bus. */
        if (n->kind == NodeVanish && i % 2 == 0)
            return NULL;
        Node *fresh = newNode(NodeFiller, NULL, ATK_ROLE_PANEL);
        ATK_OBJECT(fresh)->accessible_parent = g_object_ref(object);
        return ATK_OBJECT(fresh);
    }
    if (!g_ptr_array_index(n->children, i))
        g_ptr_array_index(n->children, i) = newNode(NodeFiller, object, ATK_ROLE_FILLER);
    return g_object_ref(g_ptr_array_index(n->children, i));
}

static AtkObject *nodeParent(AtkObject *object)
{
    Node *n = (Node *)object;
    return n->loopParent ? n->loopParent : ATK_OBJECT_CLASS(node_parent_class)->get_parent(object);
}

static gint nodeIndexInParent(AtkObject *object)
{
    (void)object;
    return 0;
}

static AtkStateSet *nodeStates(AtkObject *object)
{
    AtkStateSet *states = ATK_OBJECT_CLASS(node_parent_class)->ref_state_set(object);
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    const NodeKind kind = ((Node *)object)->kind;
    if (kind == NodeText)
        atk_state_set_add_state(states, ATK_STATE_MULTI_LINE);
    /* As large tables do: the toolkit's bridge then leaves their children
     * to be asked for, as a reader does, instead of walking them all
     * itself (round the loop without end). */
    if (kind == NodeWide || kind == NodeVanish || kind == NodeLiar || kind == NodeLoop)
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    return states;
}

static void nodeFinalize(GObject *object)
{
    Node *n = (Node *)object;
    if (n->children && n->kind == NodeWide)
        g_ptr_array_free(n->children, TRUE);
    else if (n->children)
        g_ptr_array_free(n->children, FALSE); /* the other pane is not owned */
    if (n->text)
        g_string_free(n->text, TRUE);
    G_OBJECT_CLASS(node_parent_class)->finalize(object);
}

static void node_class_init(NodeClass *klass)
{
    AtkObjectClass *atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = nodeChildCount;
    atk->ref_child = nodeChild;
    atk->get_parent = nodeParent;
    atk->get_index_in_parent = nodeIndexInParent;
    atk->ref_state_set = nodeStates;
    G_OBJECT_CLASS(klass)->finalize = nodeFinalize;
}

static void node_init(Node *n)
{
    (void)n;
}

/* The text is ASCII, so characters and bytes count alike. */
static gchar *nodeText(AtkText *text, gint start, gint end)
{
    GString *s = ((Node *)text)->text;
    const gint length = s ? (gint)s->len : 0;
    if (end < 0 || end > length)
        end = length;
    if (start < 0)
        start = 0;
    if (start > end)
        start = end;
    return g_strndup(s ? s->str + start : "", (gsize)(end - start));
}

static gint nodeCharacterCount(AtkText *text)
{
    GString *s = ((Node *)text)->text;
    return s ? (gint)s->len : 0;
}

static gint nodeCaretOffset(AtkText *text)
{
    (void)text;
    return 0;
}

static void nodeTextInit(AtkTextIface *iface)
{
    iface->get_text = nodeText;
    iface->get_character_count = nodeCharacterCount;
    iface->get_caret_offset = nodeCaretOffset;
}

/* Replaces the text, announced as the toolkits announce it. */
static void setNodeText(Node *n, const char *text, gsize length)
{
    const gint before = (gint)n->text->len;
    if (before > 0)
        g_signal_emit_by_name(n, "text-changed::delete", 0, before);
    g_string_truncate(n->text, 0);
    g_string_append_len(n->text, text, (gssize)length);
    g_signal_emit_by_name(n, "text-changed::insert", 0, (gint)length);
}

/* ---- the window's own accessible: the objects above as its children --- */

typedef struct
{
    GtkWidgetAccessible parent;
    GPtrArray *nodes; /* owned, in order */
} AreaAccessible;

typedef struct
{
    GtkWidgetAccessibleClass parent;
} AreaAccessibleClass;

G_DEFINE_TYPE(AreaAccessible, area_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

static gint areaChildCount(AtkObject *object)
{
    return (gint)((AreaAccessible *)object)->nodes->len;
}

static AtkObject *areaChild(AtkObject *object, gint i)
{
    GPtrArray *nodes = ((AreaAccessible *)object)->nodes;
    return i >= 0 && (guint)i < nodes->len ? g_object_ref(g_ptr_array_index(nodes, i)) : NULL;
}

static void areaFinalize(GObject *object)
{
    g_ptr_array_free(((AreaAccessible *)object)->nodes, TRUE);
    G_OBJECT_CLASS(area_accessible_parent_class)->finalize(object);
}

static void area_accessible_class_init(AreaAccessibleClass *klass)
{
    ATK_OBJECT_CLASS(klass)->get_n_children = areaChildCount;
    ATK_OBJECT_CLASS(klass)->ref_child = areaChild;
    G_OBJECT_CLASS(klass)->finalize = areaFinalize;
}

static void area_accessible_init(AreaAccessible *area)
{
    area->nodes = g_ptr_array_new_with_free_func(g_object_unref);
}

typedef struct
{
    GtkDrawingArea parent;
} Area;

typedef struct
{
    GtkDrawingAreaClass parent;
} AreaClass;

G_DEFINE_TYPE(Area, area, GTK_TYPE_DRAWING_AREA)

static void area_class_init(AreaClass *klass)
{
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), area_accessible_get_type());
}

static void area_init(Area *area)
{
    (void)area;
}

/* ---- message windows ---------------------------------------------------- */

typedef struct
{
    GtkWidget *window;
    Node *log;
    Node *pane;       /* what KIND put before the conversation */
    GString *old;     /* lines before the messages (big) */
    GString *lines;   /* the messages, "<BR>" between them */
    Node *status;     /* flood */
    int floodRate;    /* changes a second */
    gint64 floodFrom; /* when flooding started, microseconds */
    long floodDone;
    guint floodSource;
} MessageWindow;

static GHashTable *windows; /* name -> MessageWindow */

static void freeMessageWindow(gpointer data)
{
    MessageWindow *w = data;
    if (w->floodSource)
        g_source_remove(w->floodSource);
    gtk_widget_destroy(w->window);
    g_string_free(w->old, TRUE);
    g_string_free(w->lines, TRUE);
    g_free(w);
}

static void showConversation(MessageWindow *w)
{
    GString *all = g_string_sized_new(w->old->len + w->lines->len + 64);
    g_string_append(all, "<HTML><BODY><FONT>");
    g_string_append_len(all, w->old->str, (gssize)w->old->len);
    g_string_append_len(all, w->lines->str, (gssize)w->lines->len);
    g_string_append(all, "</FONT></BODY></HTML>");
    setNodeText(w->log, all->str, all->len);
    g_string_free(all, TRUE);
}

/* Catches up with the rate asked for, whatever the main loop's pace, a
 * few at a time so that commands are still answered meanwhile. */
static gboolean floodSome(gpointer data)
{
    MessageWindow *w = data;
    const gint64 due = (g_get_monotonic_time() - w->floodFrom) * w->floodRate / G_USEC_PER_SEC;
    char status[64];
    for (int i = 0; i < 100 && w->floodDone < due; ++i, ++w->floodDone) {
        const int length = snprintf(status, sizeof status, "typing %ld", w->floodDone);
        setNodeText(w->status, status, (gsize)length);
    }
    return G_SOURCE_CONTINUE;
}

/* What KIND puts before the conversation (and the status after it). */
static const char *addHostileParts(MessageWindow *w, AtkObject *area, GPtrArray *nodes, const char *kind,
                                   int count)
{
    if (strcmp(kind, "wide") == 0) {
        Node *wide = newNode(NodeWide, area, ATK_ROLE_PANEL);
        wide->count = count;
        wide->children = g_ptr_array_new_full((guint)count, g_object_unref);
        g_ptr_array_set_size(wide->children, count);
        g_ptr_array_add(nodes, wide);
        w->pane = wide;
    } else if (strcmp(kind, "loop") == 0) {
        Node *a = newNode(NodeLoop, area, ATK_ROLE_PANEL);
        Node *b = newNode(NodeLoop, NULL, ATK_ROLE_PANEL);
        a->children = g_ptr_array_new();
        b->children = g_ptr_array_new();
        g_ptr_array_add(a->children, b);
        g_ptr_array_add(b->children, a);
        a->loopParent = ATK_OBJECT(b);
        b->loopParent = ATK_OBJECT(a);
        g_ptr_array_add(nodes, a);
        /* b lives as long as the window; a holds it only borrowed. */
        g_object_set_data_full(G_OBJECT(w->window), "loop", b, g_object_unref);
    } else if (strcmp(kind, "vanish") == 0) {
        Node *vanish = newNode(NodeVanish, area, ATK_ROLE_PANEL);
        vanish->count = count > 0 ? count : 400;
        g_ptr_array_add(nodes, vanish);
        w->pane = vanish;
    } else if (strcmp(kind, "liar") == 0) {
        Node *liar = newNode(NodeLiar, area, ATK_ROLE_PANEL);
        liar->count = count > 0 ? count : G_MAXINT;
        g_ptr_array_add(nodes, liar);
        w->pane = liar;
    } else if (strcmp(kind, "flood") != 0 && strcmp(kind, "plain") != 0) {
        return "error: unknown kind";
    }
    return "ok";
}

static const char *openWindow(const char *name, const char *kind, int count)
{
    if (g_hash_table_contains(windows, name))
        return "error: already open";
    MessageWindow *w = g_new0(MessageWindow, 1);
    w->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    w->old = g_string_new(NULL);
    w->lines = g_string_new(NULL);
    gchar *title = g_strdup_printf("%s - Instant Message", name);
    gtk_window_set_title(GTK_WINDOW(w->window), title);
    g_free(title);
    gtk_window_set_default_size(GTK_WINDOW(w->window), 300, 200);
    GtkWidget *area = g_object_new(area_get_type(), NULL);
    gtk_container_add(GTK_CONTAINER(w->window), area);
    AtkObject *areaAccessible = gtk_widget_get_accessible(area);
    GPtrArray *nodes = ((AreaAccessible *)areaAccessible)->nodes;
    const char *answer = addHostileParts(w, areaAccessible, nodes, kind, count);
    if (strcmp(answer, "ok") != 0) {
        gtk_widget_destroy(w->window);
        g_string_free(w->old, TRUE);
        g_string_free(w->lines, TRUE);
        g_free(w);
        return answer;
    }
    w->log = newNode(NodeText, areaAccessible, ATK_ROLE_TEXT);
    w->log->text = g_string_new(NULL);
    g_ptr_array_add(nodes, w->log);
    if (strcmp(kind, "flood") == 0) {
        w->status = newNode(NodeText, areaAccessible, ATK_ROLE_TEXT);
        w->status->text = g_string_new("typing");
        g_ptr_array_add(nodes, w->status);
        w->floodRate = count;
        w->floodFrom = g_get_monotonic_time();
        w->floodSource = g_timeout_add(2, floodSome, w);
    }
    showConversation(w);
    gtk_widget_realize(w->window);
    GdkWindow *gdkWindow = gtk_widget_get_window(w->window);
    XClassHint hint = {(char *)"AIM_IMessage", (char *)"AIM_IMessage"};
    XSetClassHint(GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdkWindow)), GDK_WINDOW_XID(gdkWindow), &hint);
    gtk_widget_show_all(w->window);
    g_hash_table_insert(windows, g_strdup(name), w);
    return "ok";
}

static void say(MessageWindow *w, const char *from, const char *text)
{
    if (w->lines->len > 0)
        g_string_append(w->lines, "<BR>");
    g_string_append_printf(w->lines, "<B>%s</B>: %s", from, text);
    showConversation(w);
}

static void fillOld(MessageWindow *w, long megabytes)
{
    const gsize size = (gsize)megabytes * 1024 * 1024;
    g_string_set_size(w->old, 0);
    for (long line = 0; w->old->len < size; ++line)
        g_string_append_printf(w->old, "<B>Old</B>: line %ld of the long history<BR>", line);
    showConversation(w);
}

/* ---- commands ----------------------------------------------------------- */

static void handle(char **fields, int count)
{
    const char *verb = count > 0 ? fields[0] : "";
    const char *name = count > 1 ? fields[1] : "";
    MessageWindow *w = g_hash_table_lookup(windows, name);
    char answer[64] = "ok";
    if (strcmp(verb, "quit") == 0) {
        printf("ok\n");
        fflush(stdout);
        gtk_main_quit();
        return;
    } else if (strcmp(verb, "open") == 0) {
        g_strlcpy(answer, openWindow(name, count > 2 ? fields[2] : "plain", count > 3 ? atoi(fields[3]) : 0),
                  sizeof answer);
    } else if (!w) {
        g_strlcpy(answer, "error: no such window", sizeof answer);
    } else if (strcmp(verb, "say") == 0 && count > 3) {
        say(w, fields[2], fields[3]);
    } else if (strcmp(verb, "big") == 0 && count > 2) {
        fillOld(w, atol(fields[2]));
    } else if (strcmp(verb, "asked") == 0) {
        snprintf(answer, sizeof answer, "ok %ld", w->pane ? w->pane->asked : 0L);
    } else if (strcmp(verb, "flooded") == 0) {
        snprintf(answer, sizeof answer, "ok %ld", w->floodDone);
    } else {
        g_strlcpy(answer, "error: unknown command", sizeof answer);
    }
    /* What changed reaches the X server before the test hears the answer. */
    gdk_display_sync(gdk_display_get_default());
    printf("%s\n", answer);
    fflush(stdout);
}

int main(int argc, char *argv[])
{
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    windows = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, freeMessageWindow);
    watchCommands(handle);
    printf("ready\n");
    fflush(stdout);
    gtk_main();
    g_hash_table_destroy(windows);
    unwatchCommands();
    return 0;
}
