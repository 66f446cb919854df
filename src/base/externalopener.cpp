#include "base/externalopener.h"

#include "base/userprompts.h"

namespace vocalia {

void OpenExternal(ExternalOpener &opener, UserPrompts &prompts, const QString &target)
{
    if (!opener.Open(target))
        prompts.MessageBox(QStringLiteral("Error Executing Application or File Not Found"),
                           UserPrompts::Icon::Critical);
}

} // namespace vocalia
