#include "platform/storage/inisettingsstore.h"

#include "base/logcategories.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace vocalia {

namespace {
const QString kApplication = QStringLiteral("Vocalia!");
const QString kGroup = QStringLiteral("Settings");
// Read from a copy: every QSettings of one file shares what was read of it.
bool readable(const QString &fileName)
{
    QFile file(fileName);
    QTemporaryFile copy;
    if (!file.open(QIODevice::ReadOnly) || !copy.open())
        return true;
    copy.write(file.readAll());
    copy.close();
    return QSettings(copy.fileName(), QSettings::IniFormat).status() != QSettings::FormatError;
}

} // namespace

IniSettingsStore::IniSettingsStore()
    : m_open([] {
          return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication,
                                             kApplication);
      }),
      m_settings(m_open())
{
    keepDamagedFile();
    noteFileSeen();
}

IniSettingsStore::IniSettingsStore(const QString &fileName)
    : m_open([fileName] { return std::make_unique<QSettings>(fileName, QSettings::IniFormat); }),
      m_settings(m_open())
{
    keepDamagedFile();
    noteFileSeen();
}

QString IniSettingsStore::fileName() const
{
    return m_settings->fileName();
}

QString IniSettingsStore::writeProblem() const
{
    const QString folder = QFileInfo(m_settings->fileName()).absolutePath();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), error);
    if (error)
        return QStringLiteral("the folder %1 cannot be made (%2)")
            .arg(folder, QString::fromLocal8Bit(error.message().c_str()));
    // The file is replaced through a new file beside it, so the folder must
    // take new files.
    QTemporaryFile probe(folder + QStringLiteral("/.write-check-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("the folder %1 cannot be written (%2)").arg(folder, probe.errorString());
    return {};
}

// A file the INI reader cannot make sense of reads as empty, so the program
// runs on defaults; the first write would then replace it. Keep a copy so
// that nothing the user stored is lost without a trace.
void IniSettingsStore::keepDamagedFile()
{
    if (m_settings->status() != QSettings::FormatError) {
        qCDebug(logging::settings, "settings read from %s: %lld keys", qUtf8Printable(m_settings->fileName()),
                qlonglong(m_settings->allKeys().size()));
        return;
    }
    const QString copy = keepCopyOfFile();
    qCWarning(logging::settings,
              "Settings file %s could not be read; kept a copy as %s and started from defaults.",
              qUtf8Printable(m_settings->fileName()), qUtf8Printable(copy));
}

QString IniSettingsStore::keepCopyOfFile() const
{
    const QString name = m_settings->fileName();
    const QString copy = name + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QFile::copy(name, copy);
    return copy;
}

void IniSettingsStore::noteFileSeen()
{
    const QFileInfo file(m_settings->fileName());
    m_seenSize = file.exists() ? file.size() : -1;
    m_seenModified = file.exists() ? file.lastModified() : QDateTime();
}

bool IniSettingsStore::changedUnderneath() const
{
    const QFileInfo file(m_settings->fileName());
    return file.exists() && (file.size() != m_seenSize || file.lastModified() != m_seenModified);
}

// Another program left the file unreadable: writing now would replace it
// with the little that could be read, so it is kept beside and the settings
// held are written anew.
void IniSettingsStore::writeAnewIfDamaged()
{
    if (readable(m_settings->fileName()))
        return;
    QList<std::pair<QString, QVariant>> held;
    const QStringList keys = m_settings->allKeys();
    for (const QString &key : keys)
        held.append({key, m_settings->value(key)});
    const QString copy = keepCopyOfFile();
    qCWarning(logging::settings,
              "Settings file %s was made unreadable by another program; kept it as %s and wrote back the "
              "settings Vocalia had.",
              qUtf8Printable(m_settings->fileName()), qUtf8Printable(copy));
    QFile::remove(m_settings->fileName());
    m_settings = m_open();
    for (const auto &[key, value] : held)
        m_settings->setValue(key, value);
}

QString IniSettingsStore::encodeKey(const QString &key)
{
    // QSettings treats "/" and "\" as group separators and drops blanks at
    // the ends of a key, so those (and the escape character itself) are
    // written as %XX; QSettings escapes everything else in the file.
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        const bool atEnd = i == 0 || i == key.size() - 1;
        if (c == QLatin1Char('%') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            (atEnd && c.isSpace())) {
            out += QLatin1Char('%');
            out += QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

QString IniSettingsStore::readSetting(const QString &key, const QString &defaultValue) const
{
    const QString full = kGroup + QLatin1Char('/') + encodeKey(key);
    const QVariant value = m_settings->value(full);
    if (!value.isValid())
        return defaultValue;
    return value.toString();
}

void IniSettingsStore::writeSetting(const QString &key, const QString &value)
{
    if (changedUnderneath())
        writeAnewIfDamaged();
    m_settings->setValue(kGroup + QLatin1Char('/') + encodeKey(key), value);
    m_settings->sync();
    // The key only: a value may be a name or a text the user typed.
    qCDebug(logging::settings, "setting %s written (%s)", qUtf8Printable(key),
            m_settings->status() == QSettings::NoError ? "stored" : "the file could not be written");
    noteFileSeen();
}

} // namespace vocalia
