#include "fuzzinput.h"

#include "dictionaries/dictionaryfile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <unistd.h>

using namespace vocalia;

// Loads the bytes as a dictionary file; what loads must save and load back
// to the same rows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::temp().filePath(
        QStringLiteral("vocalia-fuzz-imt-%1.imt").arg(static_cast<qlonglong>(getpid())));
    // Gone after each input, so that no run leaves it behind.
    const auto removeFile = qScopeGuard([] { QFile::remove(path); });
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    const QList<text::DictionaryEntry> loaded = dictionaries::loadDictionaryFile(path);
    for (const QByteArray &line :
         QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)).split('\n'))
        dictionaries::decodeDictionaryLine(QString::fromUtf8(line));

    if (!dictionaries::saveDictionaryFile(path, loaded))
        return 0;
    if (dictionaries::loadDictionaryFile(path) != loaded) {
        std::fprintf(stderr, "dictionary rows changed on save and load\n");
        std::abort();
    }
    return 0;
}
