#include "platform/registryfactory.h"

#include "base/speechenginekey.h"
#include "platform/engines/espeakengine.h"
#include "platform/storage/registryfile.h"

#include <QStandardPaths>

namespace vocalia {

namespace {
const QString engineData = QStringLiteral("eSpeak NG text-to-speech engine");
}

QString registryFileName()
{
    // Beside the settings file.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Vocalia!/registry.json");
}

std::unique_ptr<Registry> createRegistry()
{
    const EspeakEngine &engine = EspeakEngine::instance();
    return createRegistry(registryFileName(), engine.isUsable() && engine.voices().count() > 0);
}

std::unique_ptr<Registry> createRegistry(const QString &fileName, bool espeakInstalled)
{
    auto registry = std::make_unique<RegistryFile>(fileName);
    listInstalledEngines(*registry, espeakInstalled);
    return registry;
}

void listInstalledEngines(Registry &registry, bool espeakInstalled)
{
    const QString keyPath = QString::fromUtf16(engines::KeyPath);
    const QString name = QString::fromUtf16(engines::EngineName);
    const bool listed = registry.queryValue(engines::Root, keyPath, name).has_value();
    if (espeakInstalled && !listed)
        writeRegistryValue(registry, engines::Root, keyPath, name, engineData);
    else if (!espeakInstalled && listed && registry.deleteValue(engines::Root, keyPath, name))
        registry.flush();
}

} // namespace vocalia
