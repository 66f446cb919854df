#pragma once

#include "base/externalopener.h"

namespace vocalia {

// Hands documents and web addresses to the desktop's default handler
// (xdg-open and friends), with the busy pointer shown meanwhile.
class QtExternalOpener : public ExternalOpener
{
public:
    bool open(const QString &target) override;
};

} // namespace vocalia
