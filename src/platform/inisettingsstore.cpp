#include "platform/inisettingsstore.h"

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
} // namespace

IniSettingsStore::IniSettingsStore()
    : m_settings(
          std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication))
{
    keepDamagedFile();
}

IniSettingsStore::IniSettingsStore(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
    keepDamagedFile();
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
    if (m_settings->status() != QSettings::FormatError)
        return;
    const QString name = m_settings->fileName();
    const QString copy = name + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QFile::copy(name, copy);
    qWarning("Settings file %s could not be read; kept a copy as %s and started from defaults.",
             qUtf8Printable(name), qUtf8Printable(copy));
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
    m_settings->setValue(kGroup + QLatin1Char('/') + encodeKey(key), value);
    m_settings->sync();
}

} // namespace vocalia
