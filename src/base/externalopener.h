#pragma once

#include <QString>

namespace vocalia {

class UserPrompts;

// Opens a document or a web address with the desktop's default handler.
class ExternalOpener
{
public:
    virtual ~ExternalOpener() = default;

    // False when nothing could be found to open the target with.
    virtual bool open(const QString &target) = 0;
};

// Opens the target and reports a failure with the one message there is.
void openExternal(ExternalOpener &opener, UserPrompts &prompts, const QString &target);

} // namespace vocalia
