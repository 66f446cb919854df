/* An AOL-style messaging client written with GTK, for the desktop backend's
 * tests: GTK shows its lists, tabs and texts on the accessibility bus in
 * other shapes than Qt does. Driven through standard input like the Qt
 * clients: one command per line, fields separated by tabs, "\\", "\t",
 * "\n" and "\r" escaped; each command is answered "ok" or "error: ...".
 *   buddylist ME LINE...  the buddy list window of screen name ME; a line
 *                         with "(", "/" and ")" is a group heading, the
 *                         lines after it its buddies
 *   open NAME             a message window "NAME - Instant Message"
 *   text NAME TEXT        the message window's conversation text, exactly
 *   churn NAME COUNT      starts changing the message window's widgets COUNT
 *                         times (a long status line, the Send button turned
 *                         on and off, a line added and removed), a few at a
 *                         time between other work; answered at once
 *   churned NAME          "ok" once every change asked for is done
 *   close NAME
 *   quit
 */
#include "gtkcommands.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* One message window and the widgets the commands change. */
typedef struct
{
    GtkWidget *window;
    GtkWidget *box;
    GtkWidget *log;
    GtkWidget *status;
    GtkWidget *send;
    GtkWidget *extra; /* the line churning adds and removes */
    int churnLeft;    /* changes still to make */
    int churnDone;
    guint churnSource;
} MessageWindow;

static GHashTable *windows; /* name -> MessageWindow */
static GtkWidget *buddyList;

static void freeMessageWindow(gpointer data)
{
    MessageWindow *parts = data;
    if (parts->churnSource)
        g_source_remove(parts->churnSource);
    gtk_widget_destroy(parts->window);
    g_free(parts);
}

static void reply(const char *answer)
{
    printf("%s\n", answer);
    fflush(stdout);
}

/* WM_CLASS is set on the X window before it is mapped, as the real clients
 * have it from the start. */
static void setWindowClass(GtkWidget *window, const char *windowClass)
{
    gtk_widget_realize(window);
    GdkWindow *gdkWindow = gtk_widget_get_window(window);
    Display *display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdkWindow));
    XClassHint hint;
    hint.res_name = (char *)windowClass;
    hint.res_class = (char *)windowClass;
    XSetClassHint(display, GDK_WINDOW_XID(gdkWindow), &hint);
    XFlush(display);
}

static gboolean isHeading(const char *line)
{
    return strchr(line, '(') && strchr(line, '/') && strchr(line, ')');
}

static void showBuddyList(char **fields, int count)
{
    if (buddyList)
        gtk_widget_destroy(buddyList);
    buddyList = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gchar *title = g_strdup_printf("%s's Buddy List Window", count > 1 ? fields[1] : "");
    gtk_window_set_title(GTK_WINDOW(buddyList), title);
    g_free(title);
    gtk_window_set_default_size(GTK_WINDOW(buddyList), 220, 420);
    gtk_window_move(GTK_WINDOW(buddyList), 900, 40);

    GtkTreeStore *store = gtk_tree_store_new(1, G_TYPE_STRING);
    GtkTreeIter group;
    gboolean haveGroup = FALSE;
    for (int i = 2; i < count; ++i) {
        GtkTreeIter row;
        if (isHeading(fields[i]) || !haveGroup) {
            gtk_tree_store_append(store, &group, NULL);
            gtk_tree_store_set(store, &group, 0, fields[i], -1);
            haveGroup = TRUE;
        } else {
            gtk_tree_store_append(store, &row, &group);
            gtk_tree_store_set(store, &row, 0, fields[i], -1);
        }
    }
    GtkWidget *tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    g_object_unref(store);
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), FALSE);
    gtk_tree_view_append_column(
        GTK_TREE_VIEW(tree),
        gtk_tree_view_column_new_with_attributes("Buddy", gtk_cell_renderer_text_new(), "text", 0, NULL));
    gtk_tree_view_expand_all(GTK_TREE_VIEW(tree));

    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add(GTK_CONTAINER(scroll), tree);
    GtkWidget *tabs = gtk_notebook_new();
    gtk_notebook_append_page(GTK_NOTEBOOK(tabs), scroll, gtk_label_new("Online"));
    gtk_notebook_append_page(GTK_NOTEBOOK(tabs), gtk_label_new(""), gtk_label_new("List Setup"));
    gtk_container_add(GTK_CONTAINER(buddyList), tabs);
    setWindowClass(buddyList, "_Oscar_BuddyListWin");
    gtk_widget_show_all(buddyList);
}

static const char *openWindow(const char *name)
{
    if (g_hash_table_contains(windows, name))
        return "error: already open";
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gchar *title = g_strdup_printf("%s - Instant Message", name);
    gtk_window_set_title(GTK_WINDOW(window), title);
    g_free(title);
    gtk_window_set_default_size(GTK_WINDOW(window), 420, 300);
    gtk_window_move(GTK_WINDOW(window), 700, 500);

    MessageWindow *parts = g_new0(MessageWindow, 1);
    parts->window = window;
    parts->log = gtk_text_view_new();
    gtk_text_view_set_editable(GTK_TEXT_VIEW(parts->log), FALSE);
    GtkWidget *scroll = gtk_scrolled_window_new(NULL, NULL);
    gtk_container_add(GTK_CONTAINER(scroll), parts->log);
    parts->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_box_pack_start(GTK_BOX(parts->box), scroll, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(parts->box), gtk_entry_new(), FALSE, FALSE, 0);
    parts->send = gtk_button_new_with_label("Send");
    gtk_box_pack_start(GTK_BOX(parts->box), parts->send, FALSE, FALSE, 0);
    parts->status = gtk_label_new("");
    /* A long status line must not widen the window. */
    gtk_label_set_ellipsize(GTK_LABEL(parts->status), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(parts->box), parts->status, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), parts->box);
    setWindowClass(window, "AIM_IMessage");
    gtk_widget_show_all(window);
    g_hash_table_insert(windows, g_strdup(name), parts);
    return "ok";
}

/* A few changes at a time, so that commands are still answered meanwhile.
 * Every change is one each programs announce to the accessibility bus
 * whether anyone listens or not: a name, a state, a child added and one
 * removed. */
static gboolean churnSome(gpointer data)
{
    MessageWindow *parts = data;
    for (int i = 0; i < 20 && parts->churnLeft > 0; ++i, --parts->churnLeft, ++parts->churnDone) {
        GString *status = g_string_new(NULL);
        g_string_printf(status, "status %d ", parts->churnDone);
        while (status->len < 2000)
            g_string_append(status, "all quiet on this line ");
        gtk_label_set_text(GTK_LABEL(parts->status), status->str);
        g_string_free(status, TRUE);
        gtk_widget_set_sensitive(parts->send, parts->churnDone % 2 == 0);
        if (parts->extra)
            gtk_widget_destroy(parts->extra);
        gchar *line = g_strdup_printf("line %d", parts->churnDone);
        parts->extra = gtk_label_new(line);
        g_free(line);
        gtk_box_pack_start(GTK_BOX(parts->box), parts->extra, FALSE, FALSE, 0);
        gtk_widget_show(parts->extra);
    }
    if (parts->churnLeft > 0)
        return G_SOURCE_CONTINUE;
    parts->churnSource = 0;
    return G_SOURCE_REMOVE;
}

static void pauseChurn(gpointer key, gpointer value, gpointer data)
{
    (void)key;
    (void)data;
    MessageWindow *parts = value;
    if (parts->churnSource)
        g_source_remove(parts->churnSource);
    parts->churnSource = 0;
}

static void resumeChurn(gpointer key, gpointer value, gpointer data)
{
    (void)key;
    (void)data;
    MessageWindow *parts = value;
    if (parts->churnLeft > 0 && !parts->churnSource)
        parts->churnSource = g_idle_add(churnSome, parts);
}

static const char *churn(MessageWindow *parts, const char *count)
{
    parts->churnLeft += atoi(count);
    if (!parts->churnSource)
        parts->churnSource = g_idle_add(churnSome, parts);
    return "ok";
}

static void handle(char **fields, int count)
{
    const char *verb = count > 0 ? fields[0] : "";
    const char *name = count > 1 ? fields[1] : "";
    const char *answer = "ok";
    if (strcmp(verb, "quit") == 0) {
        reply("ok");
        gtk_main_quit();
        return;
    } else if (strcmp(verb, "buddylist") == 0) {
        showBuddyList(fields, count);
    } else if (strcmp(verb, "open") == 0) {
        answer = openWindow(name);
    } else if (strcmp(verb, "text") == 0 || strcmp(verb, "churn") == 0 || strcmp(verb, "churned") == 0 ||
               strcmp(verb, "close") == 0) {
        MessageWindow *parts = g_hash_table_lookup(windows, name);
        if (!parts)
            answer = "error: no such window";
        else if (strcmp(verb, "text") == 0)
            gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(parts->log)),
                                     count > 2 ? fields[2] : "", -1);
        else if (strcmp(verb, "churn") == 0)
            answer = churn(parts, count > 2 ? fields[2] : "0");
        else if (strcmp(verb, "churned") == 0)
            answer = parts->churnLeft > 0 ? "error: still changing" : "ok";
        else
            g_hash_table_remove(windows, name);
    } else {
        answer = "error: unknown command";
    }
    /* Let the change reach the X server and the accessibility bus before
     * the test hears the answer; changes still to make wait meanwhile, or
     * there would always be something pending. */
    g_hash_table_foreach(windows, pauseChurn, NULL);
    while (gtk_events_pending())
        gtk_main_iteration();
    g_hash_table_foreach(windows, resumeChurn, NULL);
    gdk_display_sync(gdk_display_get_default());
    reply(answer);
}

int main(int argc, char *argv[])
{
    /* The X11 backend, whatever else the desktop offers. */
    gdk_set_allowed_backends("x11");
    gtk_init(&argc, &argv);
    windows = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, freeMessageWindow);
    watchCommands(handle);
    reply("ready");
    gtk_main();
    unwatchCommands();
    return 0;
}
