#pragma once

namespace vocalia::test {

// The flag that has the benchmark run as the reader alone, not measuring:
// "--reader SOURCE announced|polled".
inline constexpr char ReaderFlag[] = "--reader";

// The program's reader without its window and with a speech engine that
// only records: reading source's windows at the default settings, with
// the accessibility bus's announcements ("announced") or with the poll
// alone ("polled"); says "ready" on its standard output once it has taken
// in what the windows show. What main returns.
int RunReader(int argc, char **argv);

} // namespace vocalia::test
