#pragma once

#include <QString>

#include <functional>

namespace vocalia {

// The desktop's clipboard as the program uses it.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The text on the clipboard; empty when it holds no text.
    virtual QString text() const = 0;
    virtual void clear() = 0;
    // Calls changed, from the event loop, when the clipboard gets a new
    // holder or content; none ends it. False when this clipboard cannot
    // tell: then only reading it again finds a change.
    virtual bool watchChanges(std::function<void()> /*changed*/) { return false; }
    // Why this clipboard sees only what is copied while the program's own
    // window has the focus, and what to do about it; empty when it sees
    // every copy.
    virtual QString limitation() const { return {}; }
};

} // namespace vocalia
