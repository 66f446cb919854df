#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace vocalia {

// Cuts newly arrived text of an MSN conversation into one piece per message
// of sender: after the messenger's safety notice, each message is two lines
// ("bob (12:00) :" or "bob says:", then the message); the messages of
// others (the user's own) are left out, and so is what stands before the
// colon.
void splitMsnLines(QStringView text, const QString &sender, QStringList &pieces);

} // namespace vocalia
