#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vocalia {

enum class RegistryRoot { LocalMachine, CurrentUser };

// One named value of a registry key. Text values hold their bytes without a
// terminating NUL; every value keeps its bytes exactly as written.
struct RegistryValue
{
    enum class Kind { Text, Binary };

    QString name;
    Kind kind = Kind::Text;
    QByteArray data;

    bool operator==(const RegistryValue &) const = default;
};

// Keys of named values, each key listing its values in the order they were
// created. Changes are made in memory and reach the disk with flush(), all
// at once, so that a rewrite of a key is never seen half done.
class Registry
{
public:
    virtual ~Registry() = default;

    // The key can be opened for reading.
    virtual bool keyExists(RegistryRoot root, const QString &keyPath) const = 0;
    // The value at index (from 0) in creation order; nothing past the end.
    virtual std::optional<RegistryValue> enumValue(RegistryRoot root, const QString &keyPath,
                                                   int index) const = 0;
    virtual std::optional<RegistryValue> queryValue(RegistryRoot root, const QString &keyPath,
                                                    const QString &name) const = 0;
    // Creates the key when needed; a value of that name keeps its place and
    // takes the new data, a new value goes last.
    virtual void setValue(RegistryRoot root, const QString &keyPath, const RegistryValue &value) = 0;
    // False when there was no such value.
    virtual bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name) = 0;
    // Writes every change to disk; false (see problem()) when that failed.
    virtual bool flush() = 0;
    // What went wrong with the store's file, for a message; empty when fine.
    virtual QString problem() const = 0;
};

// Text of a value as the program reads it: at most 2048 bytes including the
// terminating NUL. Empty when the key or value is missing, the value is not
// text or does not fit.
QString readRegistryText(const Registry &registry, RegistryRoot root, const QString &keyPath,
                         const QString &name);
// Writes a text value (creating the key) and flushes it to disk.
bool writeRegistryValue(Registry &registry, RegistryRoot root, const QString &keyPath, const QString &name,
                        const QString &text);

} // namespace vocalia
