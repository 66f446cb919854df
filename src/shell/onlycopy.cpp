#include "shell/onlycopy.h"

#include "base/logcategories.h"
#include "base/programinstance.h"
#include "base/transcript.h"
#include "base/userprompts.h"

namespace vocalia {

std::optional<int> claimOnlyCopy(ProgramInstance &instance, UserPrompts &prompts)
{
    const ProgramInstance::Claim claim = instance.claim();
    switch (claim.outcome) {
    case ProgramInstance::Outcome::Sole:
        // Nothing the user can act on: the program runs as it always did.
        if (!claim.detail.isEmpty())
            qCWarning(logging::instance, "vocalia: another copy cannot be ruled out: %s",
                      qUtf8Printable(claim.detail));
        return std::nullopt;
    case ProgramInstance::Outcome::HandedOver:
        Transcript::instance().note(
            QStringLiteral("Vocalia already runs; it was asked to come to the front."));
        return 0;
    case ProgramInstance::Outcome::Unreachable:
        break;
    }
    prompts.showMessage(QStringLiteral("Vocalia is already running, but the running copy cannot be reached: "
                                       "%1. Use that copy (its window or tray icon), or end it, before "
                                       "starting Vocalia again.")
                            .arg(claim.detail),
                        UserPrompts::Icon::Exclamation);
    return 1;
}

} // namespace vocalia
