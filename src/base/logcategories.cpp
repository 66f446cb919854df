#include "base/logcategories.h"

namespace vocalia::logging {

// QtInfoMsg: debug messages off until a rule turns them on.
Q_LOGGING_CATEGORY(monitor, "vocalia.monitor", QtInfoMsg)
Q_LOGGING_CATEGORY(speech, "vocalia.speech", QtInfoMsg)
Q_LOGGING_CATEGORY(accessibility, "vocalia.accessibility", QtInfoMsg)
Q_LOGGING_CATEGORY(notifications, "vocalia.notifications", QtInfoMsg)
Q_LOGGING_CATEGORY(settings, "vocalia.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(dbus, "vocalia.dbus", QtInfoMsg)
Q_LOGGING_CATEGORY(audio, "vocalia.audio", QtInfoMsg)
Q_LOGGING_CATEGORY(x11, "vocalia.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(clipboard, "vocalia.clipboard", QtInfoMsg)
Q_LOGGING_CATEGORY(instance, "vocalia.instance", QtInfoMsg)

void enableVerboseLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vocalia.*.debug=true"));
}

} // namespace vocalia::logging
