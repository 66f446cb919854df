#pragma once

#include <QString>
#include <QStringList>

namespace vocalia::dictionaries {

// The acronym dictionary's file name; never offered as a translation dictionary.
inline constexpr char16_t AcronymFileName[] = u"INTERNET CHAT ACRONYMS.IMT";

// The folder of the dictionary files: the program's own folder when the
// shipped files lie beside it (the build tree) and it can be written, else
// the user's data folder, created on first use and given a copy of the
// shipped acronym dictionary (always so when installed). When the data
// folder cannot be made, the shipped folder, read only.
QString dictionaryFolder();
// The same choice for given folders (programFolder holds the shipped copy).
QString resolveDictionaryFolder(const QString &programFolder, const QString &dataFolder);
// ... and with the shipped files in shippedFolder.
QString resolveDictionaryFolder(const QString &programFolder, const QString &shippedFolder,
                                const QString &dataFolder);
// Creates the folder and gives it the acronym file from shippedFolder when
// it has none; false when the folder cannot be made.
bool seedDictionaryFolder(const QString &folder, const QString &shippedFolder);

// The dictionary files of the folder ("*.imt" in any letter case), file
// names only, in the order the menu lists them.
QStringList listDictionaryFiles(const QString &folder);

// The path of the acronym file in the folder, found whatever the letter case
// of its name; the exact name's path when there is none.
QString acronymFilePath(const QString &folder);

// The file of the dictionary named name in the folder: name + ".imt", or
// the listed file that the menu shows as name ("Slang.IMT" for "Slang");
// an empty text when the name could lead out of the folder.
QString dictionaryFilePath(const QString &folder, const QString &name);

} // namespace vocalia::dictionaries
