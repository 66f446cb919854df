/*
 * Feeds lines from standard input to one handler inside the GTK main loop: a line is split at its
 * tabs, unescaped field by field and passed on as an array that is freed once the handler returns.
 */
#include "gtkcommands.h"

#include <gtk/gtk.h>

static GIOChannel *input;
static CommandHandler handler;

static char *unescape(const char *field)
{
    GString *out = g_string_new(NULL);
    for (const char *c = field; *c; ++c) {
        /* A lone backslash at the end of a field has nothing to escape and is kept. */
        if (*c == '\\' && c[1]) {
            ++c;
            g_string_append_c(out, *c == 't' ? '\t' : *c == 'n' ? '\n' : *c == 'r' ? '\r' : *c);
        } else {
            g_string_append_c(out, *c);
        }
    }
    return g_string_free(out, FALSE);
}

static gboolean onInput(GIOChannel *channel, GIOCondition condition, gpointer data)
{
    (void)condition;
    (void)data;
    gchar *line = NULL;
    gsize length = 0;
    const GIOStatus status = g_io_channel_read_line(channel, &line, &length, NULL, NULL);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return FALSE;
    }
    if (!line)
        return TRUE;
    if (length > 0 && line[length - 1] == '\n')
        line[length - 1] = '\0';
    /* Splitting comes before unescaping, so that an escaped tab stays inside its field. */
    gchar **raw = g_strsplit(line, "\t", -1);
    const int count = (int)g_strv_length(raw);
    /* The extra zeroed slot is the NULL end that g_strfreev needs. */
    char **fields = g_new0(char *, count + 1);
    for (int i = 0; i < count; ++i)
        fields[i] = unescape(raw[i]);
    handler(fields, count);
    g_strfreev(fields);
    g_strfreev(raw);
    g_free(line);
    return TRUE;
}

void watchCommands(CommandHandler handle)
{
    handler = handle;
    input = g_io_channel_unix_new(0);
    g_io_add_watch(input, G_IO_IN | G_IO_HUP, onInput, NULL);
}

void unwatchCommands(void)
{
    if (input)
        g_io_channel_unref(input);
    input = NULL;
}
