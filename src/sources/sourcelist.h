#pragma once

#include "base/clientwindows.h"
#include "sources/sourcedescriptor.h"

#include <QStringView>

#include <span>

namespace vocalia {

// Every source, in the order of the toolbar's drop-down.
std::span<const SourceDescriptor *const> sourceDescriptors();

// The source of that caption; null for a caption that is no source (the
// placeholder before one is chosen, a dictionary entry).
const SourceDescriptor *sourceDescriptor(QStringView caption);

// The source whose reader looks for that kind; null for none.
const SourceDescriptor *sourceReadingKind(QStringView readerKind);

// The first source that reads that way; null for none.
const SourceDescriptor *sourceReading(Reading reading);

// What the window system needs to know of the sources' clients.
ClientWindows clientWindows();

} // namespace vocalia
