/* The command channel of the GTK imitation clients: one command a line on
 * standard input, fields separated by tabs, "\\", "\t", "\n" and "\r"
 * escaped. */
#pragma once

#include <glib.h>

/* Called with each command's fields, unescaped; the client answers on
 * standard output. */
typedef void (*CommandHandler)(char **fields, int count);

/* Reads commands from standard input within the GTK main loop until it
 * ends, when the main loop is left. */
void watchCommands(CommandHandler handler);
/* Ends the watch. */
void unwatchCommands(void);
