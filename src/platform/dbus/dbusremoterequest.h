#pragma once

#include "base/remotecommands.h"

#include <QString>

namespace vocalia {

// Hands request (and, for Say, text) to the copy of the program that runs
// on the session bus and waits for its answer. Empty when it was taken;
// otherwise why not, in a sentence for the user ("Vocalia is not running."
// when no copy owns the name). Needs a QCoreApplication.
QString sendRemoteRequest(RemoteRequest request, const QString &text = QString());

} // namespace vocalia
