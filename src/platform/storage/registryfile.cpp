#include "platform/storage/registryfile.h"

#include "base/logcategories.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace vocalia {

namespace {
const QString formatName = QStringLiteral("vocalia-registry");
constexpr int formatVersion = 1;

bool isCleanText(const QByteArray &data)
{
    // Stored as JSON text only when it comes back as the very same bytes.
    return !data.contains('\0') && QString::fromUtf8(data).toUtf8() == data;
}

QJsonObject toJson(const RegistryValue &value)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), value.name);
    o.insert(QStringLiteral("type"),
             value.kind == RegistryValue::Kind::Text ? QStringLiteral("text") : QStringLiteral("binary"));
    if (isCleanText(value.data))
        o.insert(QStringLiteral("text"), QString::fromUtf8(value.data));
    else
        o.insert(QStringLiteral("base64"), QString::fromLatin1(value.data.toBase64()));
    return o;
}

std::optional<RegistryValue> fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QString type = o.value(QStringLiteral("type")).toString();
    if (!name.isString() || (type != QLatin1String("text") && type != QLatin1String("binary")))
        return std::nullopt;
    RegistryValue value;
    value.name = name.toString();
    value.kind = type == QLatin1String("text") ? RegistryValue::Kind::Text : RegistryValue::Kind::Binary;
    if (const QJsonValue text = o.value(QStringLiteral("text")); text.isString()) {
        value.data = text.toString().toUtf8();
    } else if (const QJsonValue b64 = o.value(QStringLiteral("base64")); b64.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(b64.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        value.data = *decoded;
    } else {
        return std::nullopt;
    }
    return value;
}
} // namespace

qsizetype RegistryFile::Key::find(const QString &name) const
{
    // After a removal the positions are stale. A scan from the front finds
    // the value at once when a key is emptied in order, as a rewrite does;
    // the positions are rebuilt only when a value is added.
    if (positionsStale) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values[i].name == name)
                return i;
        }
        return -1;
    }
    return positions.value(name, -1);
}

void RegistryFile::Key::rebuildPositions()
{
    if (!positionsStale)
        return;
    positions.clear();
    for (qsizetype i = 0; i < values.size(); ++i)
        positions.insert(values[i].name, i);
    positionsStale = false;
}

RegistryFile::RegistryFile(QString fileName) : m_fileName(std::move(fileName))
{
    load();
}

QString RegistryFile::fullPath(RegistryRoot root, const QString &keyPath)
{
    const QString rootName = root == RegistryRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                                                : QStringLiteral("HKEY_CURRENT_USER");
    return rootName + QLatin1Char('\\') + keyPath;
}

void RegistryFile::load()
{
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (file.size() > MaximumFileBytes)
        return setAside(QStringLiteral("it is larger than %1 MB").arg(MaximumFileBytes / (1024 * 1024)));
    if (!file.open(QIODevice::ReadOnly))
        return setAside(file.errorString());

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError)
        return setAside(error.errorString());
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toString() != formatName ||
        root.value(QStringLiteral("version")).toInt() != formatVersion ||
        !root.value(QStringLiteral("keys")).isArray())
        return setAside(QStringLiteral("it is not a Vocalia! registry file"));

    for (const QJsonValue &keyJson : root.value(QStringLiteral("keys")).toArray()) {
        const QJsonObject keyObject = keyJson.toObject();
        const QJsonValue path = keyObject.value(QStringLiteral("path"));
        const QJsonValue values = keyObject.value(QStringLiteral("values"));
        if (!path.isString() || !values.isArray())
            return setAside(QStringLiteral("a key is damaged"));
        const QString folded = path.toString().toLower();
        if (m_keys.contains(folded))
            return setAside(QStringLiteral("the key %1 is there twice").arg(path.toString()));
        m_keyNames.insert(folded, path.toString());
        Key &key = m_keys[folded];
        for (const QJsonValue &valueJson : values.toArray()) {
            auto value = fromJson(valueJson);
            if (!value || key.find(value->name) >= 0)
                return setAside(QStringLiteral("a value of %1 is damaged").arg(path.toString()));
            key.positions.insert(value->name, key.values.size());
            key.values.append(std::move(*value));
        }
    }
}

void RegistryFile::setAside(const QString &why)
{
    m_keyNames.clear();
    m_keys.clear();
    const QString copy = m_fileName + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool kept = QFile::rename(m_fileName, copy);
    m_problem =
        QStringLiteral("The list of speech engines in %1 could not be read (%2). ")
            .arg(QDir::toNativeSeparators(m_fileName), why) +
        (kept ? QStringLiteral("It was kept as %1 and made again.").arg(QDir::toNativeSeparators(copy))
              : QStringLiteral("It was left as it is and a new one is used for this run."));
    if (!kept)
        m_fileName.clear(); // never write over a file we could not read
    qCWarning(logging::settings, "%s", qUtf8Printable(m_problem));
}

bool RegistryFile::keyExists(RegistryRoot root, const QString &keyPath) const
{
    return m_keys.contains(fullPath(root, keyPath).toLower());
}

std::optional<RegistryValue> RegistryFile::enumValue(RegistryRoot root, const QString &keyPath,
                                                     int index) const
{
    const auto key = m_keys.constFind(fullPath(root, keyPath).toLower());
    if (key == m_keys.cend() || index < 0 || index >= key->values.size())
        return std::nullopt;
    return key->values.at(index);
}

std::optional<RegistryValue> RegistryFile::queryValue(RegistryRoot root, const QString &keyPath,
                                                      const QString &name) const
{
    const auto key = m_keys.constFind(fullPath(root, keyPath).toLower());
    if (key == m_keys.cend())
        return std::nullopt;
    const qsizetype at = key->find(name);
    if (at < 0)
        return std::nullopt;
    return key->values.at(at);
}

void RegistryFile::setValue(RegistryRoot root, const QString &keyPath, const RegistryValue &value)
{
    const QString path = fullPath(root, keyPath);
    const QString folded = path.toLower();
    if (!m_keyNames.contains(folded))
        m_keyNames.insert(folded, path);
    Key &key = m_keys[folded];
    key.rebuildPositions();
    const qsizetype at = key.find(value.name);
    if (at >= 0) {
        key.values[at] = value;
    } else {
        key.positions.insert(value.name, key.values.size());
        key.values.append(value);
    }
    m_dirty = true;
}

bool RegistryFile::deleteValue(RegistryRoot root, const QString &keyPath, const QString &name)
{
    const auto key = m_keys.find(fullPath(root, keyPath).toLower());
    if (key == m_keys.end())
        return false;
    const qsizetype at = key->find(name);
    if (at < 0)
        return false;
    key->values.removeAt(at);
    if (at == key->values.size()) {
        key->positions.remove(name);
    } else {
        key->positionsStale = true;
    }
    m_dirty = true;
    return true;
}

bool RegistryFile::flush()
{
    if (!m_dirty)
        return true;
    if (m_fileName.isEmpty()) {
        m_problem = QStringLiteral("The list of speech engines has no file to be written to.");
        return false;
    }
    QJsonArray keys;
    for (auto it = m_keyNames.cbegin(); it != m_keyNames.cend(); ++it) {
        QJsonArray values;
        for (const RegistryValue &value : m_keys.value(it.key()).values)
            values.append(toJson(value));
        keys.append(QJsonObject{{QStringLiteral("path"), it.value()}, {QStringLiteral("values"), values}});
    }
    const QJsonObject root{{QStringLiteral("format"), formatName},
                           {QStringLiteral("version"), formatVersion},
                           {QStringLiteral("keys"), keys}};

    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        m_problem = QStringLiteral("%1 could not be written (%2).")
                        .arg(QDir::toNativeSeparators(m_fileName), file.errorString());
        return false;
    }
    m_dirty = false;
    return true;
}

} // namespace vocalia
