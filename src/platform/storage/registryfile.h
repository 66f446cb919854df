#pragma once

#include "base/registry.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace vocalia {

// The registry as one JSON file per user. Keys keep their values in the
// order they were created; text values are stored as text, anything else
// (and text that is not UTF-8) as base64, so every byte comes back as it was
// written. Changes reach the file with flush(), through a new file that
// replaces the old one, never by writing over it in place.
class RegistryFile : public Registry
{
public:
    // Files larger than this are not read (and are set aside as damaged).
    static constexpr qint64 MaximumFileBytes = 64 * 1024 * 1024;

    // Reads the file; a missing file is an empty registry. A file that
    // cannot be read is kept beside it as "<name>.damaged-<date>" and the
    // registry starts empty; problem() says so.
    explicit RegistryFile(QString fileName);

    QString fileName() const { return m_fileName; }

    bool keyExists(RegistryRoot root, const QString &keyPath) const override;
    std::optional<RegistryValue> enumValue(RegistryRoot root, const QString &keyPath,
                                           int index) const override;
    std::optional<RegistryValue> queryValue(RegistryRoot root, const QString &keyPath,
                                            const QString &name) const override;
    void setValue(RegistryRoot root, const QString &keyPath, const RegistryValue &value) override;
    bool deleteValue(RegistryRoot root, const QString &keyPath, const QString &name) override;
    bool flush() override;
    QString problem() const override { return m_problem; }

private:
    struct Key
    {
        QList<RegistryValue> values;
        // Position of each value by name; rebuilt after a value is removed.
        QHash<QString, qsizetype> positions;
        bool positionsStale = false;

        qsizetype find(const QString &name) const;
        void rebuildPositions();
    };

    static QString fullPath(RegistryRoot root, const QString &keyPath);
    void load();
    void setAside(const QString &why);

    QString m_fileName;
    // Keyed by the path folded to lower case: key paths ignore case.
    QMap<QString, QString> m_keyNames;
    QHash<QString, Key> m_keys;
    QString m_problem;
    bool m_dirty = false;
};

} // namespace vocalia
