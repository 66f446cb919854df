#pragma once

#include <QString>

namespace vocalia::extras {

// The text window as document reading needs it.
class TextWindowWriter
{
public:
    virtual ~TextWindowWriter() = default;

    // Puts text into the text window's txtWords, replacing what it showed.
    // When the window does not exist this creates it without showing it
    // (which sets textWindowOpen), so the speech queue finds it open and
    // leaves it hidden too.
    virtual void writeWords(const QString &text) = 0;
};

} // namespace vocalia::extras
