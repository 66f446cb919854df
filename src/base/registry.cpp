#include "base/registry.h"

namespace vocalia {

namespace {
constexpr qsizetype TextBufferBytes = 2048;
}

QString readRegistryText(const Registry &registry, RegistryRoot root, const QString &keyPath,
                         const QString &name)
{
    const auto value = registry.queryValue(root, keyPath, name);
    if (!value || value->kind != RegistryValue::Kind::Text || value->data.size() + 1 > TextBufferBytes)
        return {};
    // Text stops at the first NUL, as it would in the buffer.
    const qsizetype nul = value->data.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? value->data : value->data.left(nul));
}

bool writeRegistryValue(Registry &registry, RegistryRoot root, const QString &keyPath, const QString &name,
                        const QString &text)
{
    registry.setValue(root, keyPath, RegistryValue{name, RegistryValue::Kind::Text, text.toUtf8()});
    return registry.flush();
}

} // namespace vocalia
