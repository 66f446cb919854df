#pragma once

#include <QString>

namespace vocalia {

// The message boxes and small dialogs the program asks the user with.
class UserPrompts
{
public:
    enum class Icon { Critical, Information, Exclamation };

    virtual ~UserPrompts() = default;

    // Shows a modal message with the application's title and an OK button.
    virtual void showMessage(const QString &text, Icon icon) = 0;
    // Asks for one line of text; an empty text when cancelled.
    virtual QString askText(const QString &prompt, const QString &title, const QString &defaultText) = 0;
    // Asks for a file to open; an empty text when cancelled.
    virtual QString askFileToOpen(const QString &title, const QString &filter) = 0;
};

} // namespace vocalia
