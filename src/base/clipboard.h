#pragma once

#include <QString>

namespace vocalia {

// The desktop's clipboard as the program uses it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The text on the clipboard; empty when it holds no text.
    virtual QString Text() const = 0;
    virtual void Clear() = 0;
};

} // namespace vocalia
