#include "base/externalopener.h"

#include "base/userprompts.h"

namespace vocalia {

void openExternal(ExternalOpener &opener, UserPrompts &prompts, const QString &target)
{
    if (!opener.open(target))
        prompts.showMessage(QStringLiteral("Error Executing Application or File Not Found"),
                            UserPrompts::Icon::Critical);
}

} // namespace vocalia
