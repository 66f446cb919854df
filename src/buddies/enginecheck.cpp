#include "buddies/enginecheck.h"

#include "base/eventpump.h"
#include "base/externalopener.h"
#include "base/makersite.h"
#include "base/runstate.h"
#include "base/userprompts.h"

namespace vocalia {

namespace {
const QString keyPath = QString::fromUtf16(engines::KeyPath);
const QString engineName = QString::fromUtf16(engines::EngineName);
} // namespace

EngineCheck::EngineCheck(Registry &registry, EventPump &pump, UserPrompts &prompts, ExternalOpener &opener,
                         RunState &state, QString makerSite)
    : m_registry(registry), m_pump(pump), m_prompts(prompts), m_opener(opener), m_state(state),
      m_makerSite(std::move(makerSite))
{
}

void EngineCheck::rearrangeRegistry()
{
    // A damaged store was set aside and made again; say so once.
    if (const QString problem = m_registry.Problem(); !problem.isEmpty())
        m_prompts.MessageBox(problem, UserPrompts::Icon::Exclamation);

    if (!m_registry.KeyExists(engines::Root, keyPath)) {
        reportMissing();
        return;
    }

    m_values.clear();
    m_valuesRead.clear();
    std::optional<RegistryValue> engine;
    for (int index = 0;; ++index) {
        const auto value = m_registry.EnumValue(engines::Root, keyPath, index);
        if (!value)
            break;
        if (value->name == engineName && index == 0)
            return;
        if (value->name.contains(engineName))
            engine = value;
        // The texts are only read; the rewrite uses the values themselves,
        // so data that is not text or is long comes back unchanged.
        m_valuesRead.append({value->name, ReadRegistryText(m_registry, engines::Root, keyPath, value->name)});
        m_values.append(*value);
        m_pump.ProcessEvents();
    }

    if (engine)
        moveEngineFirst(*engine);
    else
        reportMissing();
}

void EngineCheck::moveEngineFirst(const RegistryValue &engine)
{
    for (const RegistryValue &value : std::as_const(m_values))
        m_registry.DeleteValue(engines::Root, keyPath, value.name);
    m_registry.SetValue(engines::Root, keyPath, RegistryValue{engineName, engine.kind, engine.data});
    for (const RegistryValue &value : std::as_const(m_values)) {
        if (value.name != engineName)
            m_registry.SetValue(engines::Root, keyPath, value);
    }
    // All of it reaches the disk in one write, or none of it does.
    if (m_registry.Flush()) {
        m_prompts.MessageBox(
            QStringLiteral("Changes were made to your speech system. Please restart Vocalia!"),
            UserPrompts::Icon::Information);
    } else {
        m_prompts.MessageBox(QStringLiteral("Your speech system could not be changed: ") +
                                 m_registry.Problem(),
                             UserPrompts::Icon::Critical);
    }
    m_state.SpeechUnavailable = true;
}

void EngineCheck::reportMissing()
{
    m_prompts.MessageBox(QStringLiteral("Microsoft Text-to-Speech engine not found.  This program will not "
                                        "function correctly without it.  You will now be directed to "
                                        "download from ") +
                             MakerSiteHostName(m_makerSite),
                         UserPrompts::Icon::Critical);
    OpenExternal(m_opener, m_prompts, MakerPage(m_makerSite, QString::fromUtf16(site::InstallVoices)));
    m_state.SpeechUnavailable = true;
}

} // namespace vocalia
