#pragma once

#include <QLoggingCategory>

// One logging category per part of the program, so that whoever chases a
// fault turns on the part they suspect (QT_LOGGING_RULES, or all of them
// with --verbose). Debug messages are off by default, warnings on. At debug
// level a message's text is the user's private chat: log its length and
// sender, never the text.
namespace vocalia::logging {

Q_DECLARE_LOGGING_CATEGORY(monitor)       // the readers' passes and what they found
Q_DECLARE_LOGGING_CATEGORY(speech)        // utterances started, ended, stopped
Q_DECLARE_LOGGING_CATEGORY(accessibility) // calls that time out, programs left alone
Q_DECLARE_LOGGING_CATEGORY(notifications) // desktop notifications taken or refused
Q_DECLARE_LOGGING_CATEGORY(settings)      // the settings file read, written, damaged
Q_DECLARE_LOGGING_CATEGORY(dbus)          // the session bus
Q_DECLARE_LOGGING_CATEGORY(audio)         // the sound server's sink
Q_DECLARE_LOGGING_CATEGORY(x11)           // the X window system
Q_DECLARE_LOGGING_CATEGORY(clipboard)     // the clipboard
Q_DECLARE_LOGGING_CATEGORY(instance)      // the one copy of the program that runs

// Turns on the debug messages of every category above. A rule the user
// gives in QT_LOGGING_RULES still wins, as Qt applies those last.
void enableVerboseLogging();

} // namespace vocalia::logging
