#include "platform/engines/espeakvoicetable.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace vocalia;

namespace {

using EngineVoice = EspeakVoiceTable::EngineVoice;

QList<EngineVoice> engineVoices()
{
    return {
        {QStringLiteral("German"), "gmw/de", {{5, QStringLiteral("de")}}},
        {QStringLiteral("English (Great Britain)"),
         "gmw/en",
         {{2, QStringLiteral("en-gb")}, {2, QStringLiteral("en")}}},
        {QStringLiteral("French (Belgium)"),
         "roa/fr-BE",
         {{5, QStringLiteral("fr-be")}, {8, QStringLiteral("fr")}}},
        {QStringLiteral("English (America)"),
         "gmw/en-US",
         {{2, QStringLiteral("en-us")}, {3, QStringLiteral("en")}}},
        {QStringLiteral("French (France)"),
         "roa/fr",
         {{5, QStringLiteral("fr-fr")}, {5, QStringLiteral("fr")}}},
        {QStringLiteral("Cherokee "), "iro/chr", {{5, QStringLiteral("chr-us-qaaa-x-west")}}},
        {QStringLiteral("Afrikaans"), "gmw/af", {{5, QStringLiteral("af")}}},
        {QStringLiteral("German"), "gmw/de-x-old", {{6, QStringLiteral("de")}}},
    };
}

QList<EngineVoice> engineVariants()
{
    return {
        {QStringLiteral("male2"), "!v/m2", {{0, QStringLiteral("variant")}}},
        {QStringLiteral("female_whisper"), "!v/whisperf", {{0, QStringLiteral("variant")}}},
        {QStringLiteral("Half-LifeAnnouncementSystem"), "!v/announcer", {{0, QStringLiteral("variant")}}},
        {QStringLiteral("female2"), "!v/f2", {{0, QStringLiteral("variant")}}},
    };
}

QStringList names(const EspeakVoiceTable &table)
{
    QStringList result;
    for (int i = 0; i < table.count(); ++i)
        result.append(table.at(i).name);
    return result;
}

} // namespace

class TestEspeakVoiceTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void order();
    void engineNames_data();
    void engineNames();
    void independentOfListingOrder();
    void bestForLanguage_data();
    void bestForLanguage();
    void bestForLocale_data();
    void bestForLocale();
    void numberOf();
};

void TestEspeakVoiceTable::order()
{
    const EspeakVoiceTable table = EspeakVoiceTable::build(engineVoices(), engineVariants());
    const QStringList expected = {
        QStringLiteral("English (America)"),
        QStringLiteral("English (America) + Female 2"),
        QStringLiteral("English (America) + Female Whisper"),
        QStringLiteral("English (America) + Male 2"),
        QStringLiteral("English (Great Britain)"),
        QStringLiteral("English (Great Britain) + Female 2"),
        QStringLiteral("English (Great Britain) + Female Whisper"),
        QStringLiteral("English (Great Britain) + Male 2"),
        QStringLiteral("Afrikaans"),
        QStringLiteral("Cherokee"),
        QStringLiteral("French (Belgium)"),
        QStringLiteral("French (France)"),
        QStringLiteral("German"),
        QStringLiteral("German (2)"),
    };
    QCOMPARE(names(table), expected);
}

void TestEspeakVoiceTable::engineNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("engineName");
    QTest::newRow("plain voice") << QStringLiteral("English (America)") << QByteArray("gmw/en-US");
    QTest::newRow("variant") << QStringLiteral("English (Great Britain) + Male 2") << QByteArray("gmw/en+m2");
    QTest::newRow("other language") << QStringLiteral("French (France)") << QByteArray("roa/fr");
    QTest::newRow("same name, second voice") << QStringLiteral("German (2)") << QByteArray("gmw/de-x-old");
}

void TestEspeakVoiceTable::engineNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, engineName);
    const EspeakVoiceTable table = EspeakVoiceTable::build(engineVoices(), engineVariants());
    const int number = table.numberOf(name);
    QVERIFY(number > 0);
    QCOMPARE(table.at(number - 1).engineName, engineName);
}

void TestEspeakVoiceTable::independentOfListingOrder()
{
    const QStringList expected = names(EspeakVoiceTable::build(engineVoices(), engineVariants()));
    QRandomGenerator random(42);
    for (int round = 0; round < 20; ++round) {
        QList<EngineVoice> voices = engineVoices();
        QList<EngineVoice> variants = engineVariants();
        std::shuffle(voices.begin(), voices.end(), random);
        std::shuffle(variants.begin(), variants.end(), random);
        const EspeakVoiceTable table = EspeakVoiceTable::build(voices, variants);
        QCOMPARE(names(table), expected);
        QCOMPARE(table.at(table.numberOf(QStringLiteral("German (2)")) - 1).engineName,
                 QByteArray("gmw/de-x-old"));
    }
}

void TestEspeakVoiceTable::bestForLanguage_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("exact") << QStringLiteral("en-us") << QStringLiteral("English (America)");
    QTest::newRow("underscore and case")
        << QStringLiteral("en_GB") << QStringLiteral("English (Great Britain)");
    QTest::newRow("language only, by priority")
        << QStringLiteral("en") << QStringLiteral("English (Great Britain)");
    QTest::newRow("unknown region") << QStringLiteral("en-AU") << QStringLiteral("English (Great Britain)");
    QTest::newRow("priority over order") << QStringLiteral("fr-CA") << QStringLiteral("French (France)");
    QTest::newRow("region") << QStringLiteral("fr-BE") << QStringLiteral("French (Belgium)");
    QTest::newRow("encoding suffix") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("German");
    QTest::newRow("modifier suffix") << QStringLiteral("de_AT@euro") << QStringLiteral("German");
    QTest::newRow("unknown") << QStringLiteral("tlh") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestEspeakVoiceTable::bestForLanguage()
{
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    const EspeakVoiceTable table = EspeakVoiceTable::build(engineVoices(), engineVariants());
    const int voice = table.bestForLanguage(tag);
    QCOMPARE(voice == 0 ? QString() : table.at(voice - 1).name, expected);
}

void TestEspeakVoiceTable::bestForLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("German");
    QTest::newRow("British") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << QStringLiteral("English (Great Britain)");
    QTest::newRow("American") << QLocale(QLocale::English, QLocale::UnitedStates)
                              << QStringLiteral("English (America)");
    QTest::newRow("no voice for the language")
        << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("English (America)");
    QTest::newRow("C locale") << QLocale::c() << QStringLiteral("English (America)");
}

void TestEspeakVoiceTable::bestForLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    const EspeakVoiceTable table = EspeakVoiceTable::build(engineVoices(), engineVariants());
    QCOMPARE(table.at(table.bestFor(locale) - 1).name, expected);
}

void TestEspeakVoiceTable::numberOf()
{
    const EspeakVoiceTable table = EspeakVoiceTable::build(engineVoices(), engineVariants());
    QCOMPARE(table.numberOf(QStringLiteral("English (America)")), 1);
    QCOMPARE(table.numberOf(QStringLiteral("Afrikaans")), 9);
    QCOMPARE(table.numberOf(QStringLiteral("english (america)")), 0);
    QCOMPARE(table.numberOf(QStringLiteral("English (America) + Half Life Announcement System")), 0);
}

QTEST_GUILESS_MAIN(TestEspeakVoiceTable)
#include "tst_espeakvoicetable.moc"
