// vocalia-text: the program's text rules as a filter for scripts. Reads all
// of standard input as UTF-8 and writes the result to standard output as it
// is, with no line end added.

#include "base/eventpump.h"
#include "base/runstate.h"
#include "dictionaries/dictionaryfile.h"
#include "monitor/conversation.h"
#include "sources/sourcelist.h"
#include "text/profileshorthand.h"
#include "text/rewritetext.h"
#include "text/speakabletext.h"
#include "text/stripmarkup.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <optional>

using namespace vocalia;

namespace {

constexpr int ExitNoEndMarker = 1;
constexpr int ExitUsage = 2;

const char Usage[] = "usage: vocalia-text strip\n"
                     "       vocalia-text expand\n"
                     "       vocalia-text trim CLASS\n"
                     "       vocalia-text split CLASS SENDER [--me NAME] [--announce]\n"
                     "       vocalia-text rewrite [--list FILE.imt] [--acronyms]\n"
                     "       vocalia-text speakable [--dictionary FILE.imt] [--acronyms FILE.imt]\n";

struct UsageError
{
    QString message;
};

QString readInput()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("cannot read standard input")};
    return QString::fromUtf8(in.readAll());
}

void writeOutput(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Options of one subcommand: flags stand alone, valued options take the next
// argument; anything else is an error.
class Options
{
public:
    Options(const QStringList &args, const QStringList &flags, const QStringList &valued)
    {
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QString &arg = args[i];
            if (flags.contains(arg)) {
                m_values.insert(arg, QString());
            } else if (valued.contains(arg)) {
                if (i + 1 >= args.size())
                    throw UsageError{arg + QStringLiteral(" needs a value")};
                m_values.insert(arg, args[++i]);
            } else if (arg.startsWith(u"--")) {
                throw UsageError{QStringLiteral("unknown option ") + arg};
            } else {
                m_positional.append(arg);
            }
        }
    }

    bool has(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    const QStringList &positional() const { return m_positional; }

    void expectPositional(qsizetype count, const char *what) const
    {
        if (m_positional.size() < count)
            throw UsageError{QStringLiteral("missing ") + QLatin1String(what)};
        if (m_positional.size() > count)
            throw UsageError{QStringLiteral("unexpected argument ") + m_positional[count]};
    }

private:
    QHash<QString, QString> m_values;
    QStringList m_positional;
};

text::DictionaryStore loadDictionary(const QString &path)
{
    const QFileInfo info(path);
    bool read = false;
    QList<text::DictionaryEntry> entries;
    if (info.isFile() && info.isReadable())
        entries = dictionaries::loadDictionaryFile(path, &read);
    if (!read)
        throw UsageError{QStringLiteral("cannot read dictionary ") + path};
    return text::DictionaryStore(std::move(entries));
}

// The conversation window class must be one whose client has the rule
// asked for: trimming its text, or cutting it into messages.
enum class WindowRule { Trim, Split };

void expectClass(const QString &windowClass, WindowRule rule)
{
    const SourceDescriptor *source = sourceReadingKind(windowClass);
    const WindowClient *client = source ? source->windows : nullptr;
    const bool known =
        client && (rule == WindowRule::Trim ? client->trim != nullptr : client->split != nullptr);
    if (!known)
        throw UsageError{QStringLiteral("unknown window class ") + windowClass};
}

int run(const QStringList &args)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("missing subcommand")};
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    RunState state;
    IdleEventPump pump; // a filter has no events to let run

    if (command == u"strip") {
        Options(rest, {}, {}).expectPositional(0, "");
        writeOutput(text::stripMarkup(readInput(), text::YieldHooks()));
        return 0;
    }
    if (command == u"expand") {
        Options(rest, {}, {}).expectPositional(0, "");
        writeOutput(text::expandProfileShorthand(readInput(), false));
        return 0;
    }
    if (command == u"trim") {
        const Options options(rest, {}, {});
        options.expectPositional(1, "window class");
        expectClass(options.positional()[0], WindowRule::Trim);
        const std::optional<QString> trimmed =
            monitor::trimConversation(readInput(), options.positional()[0], state, pump);
        if (!trimmed)
            return ExitNoEndMarker;
        writeOutput(*trimmed);
        return 0;
    }
    if (command == u"split") {
        const Options options(rest, {QStringLiteral("--announce")}, {QStringLiteral("--me")});
        options.expectPositional(2, "window class and sender");
        expectClass(options.positional()[0], WindowRule::Split);
        const QStringList pieces =
            monitor::splitNewText(options.positional()[0], readInput(), options.positional()[1],
                                  options.value(QStringLiteral("--me")),
                                  options.has(QStringLiteral("--announce")) ? 1 : 0, state, pump);
        writeOutput(QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(pieces)).toJson(QJsonDocument::Compact)));
        return 0;
    }
    if (command == u"rewrite") {
        const Options options(rest, {QStringLiteral("--acronyms")}, {QStringLiteral("--list")});
        options.expectPositional(0, "");
        const text::Dictionary which = options.has(QStringLiteral("--acronyms"))
                                           ? text::Dictionary::Acronyms
                                           : text::Dictionary::Translations;
        text::DictionaryStore acronyms;
        text::DictionaryStore translations;
        if (options.has(QStringLiteral("--list")))
            (which == text::Dictionary::Acronyms ? acronyms : translations) =
                loadDictionary(options.value(QStringLiteral("--list")));
        writeOutput(text::rewriteText(readInput(), {acronyms, translations}, which));
        return 0;
    }
    if (command == u"speakable") {
        const Options options(rest, {}, {QStringLiteral("--dictionary"), QStringLiteral("--acronyms")});
        options.expectPositional(0, "");
        text::DictionaryStore translations;
        text::DictionaryStore acronyms;
        if (options.has(QStringLiteral("--dictionary")))
            translations = loadDictionary(options.value(QStringLiteral("--dictionary")));
        const bool acronymsOn = options.has(QStringLiteral("--acronyms"));
        if (acronymsOn)
            acronyms = loadDictionary(options.value(QStringLiteral("--acronyms")));
        writeOutput(text::speakableText(readInput(), {acronyms, translations}, acronymsOn, false));
        return 0;
    }
    throw UsageError{QStringLiteral("unknown subcommand ") + command};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const UsageError &error) {
        std::fprintf(stderr, "vocalia-text: %s\n%s", error.message.toLocal8Bit().constData(), Usage);
        return ExitUsage;
    }
}
