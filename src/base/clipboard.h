#pragma once

#include <QString>

namespace vocalia {

// The desktop's clipboard as the program uses it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The text on the clipboard; empty when it holds no text.
    virtual QString text() const = 0;
    virtual void clear() = 0;
};

} // namespace vocalia
