#pragma once

#include <QString>

#include <memory>

namespace vocalia {

class Registry;

// The user's registry file, with the speech engines key listing the engines
// installed on this machine: espeak-ng, when its voice data is there, as the
// value "MSTTSSyn".
std::unique_ptr<Registry> createRegistry();
// The same on a given file, for tests and tools.
std::unique_ptr<Registry> createRegistry(const QString &fileName, bool espeakInstalled);

// Where the user's registry file lives.
QString registryFileName();

// Brings the engines key in line with what is installed: adds the engine's
// value (last, as a newly installed engine would be) when it is missing and
// removes it when the engine is gone. Other values are left alone.
void listInstalledEngines(Registry &registry, bool espeakInstalled);

} // namespace vocalia
