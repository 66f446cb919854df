#pragma once

#include <optional>

namespace vocalia {

class ProgramInstance;
class UserPrompts;

// Makes this start the one copy of the program the user runs, or hands over
// to the copy that runs already. The exit status when this start ends here
// (0 once the running copy has come to the front, 1 with a message when it
// cannot be reached); nothing when this start goes on as the one copy.
std::optional<int> claimOnlyCopy(ProgramInstance &instance, UserPrompts &prompts);

} // namespace vocalia
