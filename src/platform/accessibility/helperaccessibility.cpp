#include "platform/accessibility/helperaccessibility.h"

#include "base/logcategories.h"
#include "base/transcript.h"
#include "platform/accessibility/accessibilityhelper.h"
#include "platform/accessibility/accessibilityhelperprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace vocalia {

using helperprotocol::Question;
using Answer = helperprotocol::ResultReader;

namespace {

constexpr int HelperSocket = 3;
// Which helper a number came from, kept clear of the top bit (the window
// system marks controls with it).
constexpr std::uint32_t GenerationMask = 0x3fffffff;

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

// A question's kind and its arguments.
class HelperAccessibility::Question
{
public:
    explicit Question(helperprotocol::Question kind) : m_kind(kind), m_out(&m_arguments, QIODevice::WriteOnly)
    {
        m_out.setVersion(helperprotocol::streamVersion());
    }
    template <typename T> Question &operator<<(const T &value)
    {
        m_out << value;
        return *this;
    }
    helperprotocol::Question kind() const { return m_kind; }
    const QByteArray &arguments() const { return m_arguments; }

private:
    helperprotocol::Question m_kind;
    QByteArray m_arguments;
    QDataStream m_out;
};

HelperAccessibility::HelperAccessibility(int timeoutMs, int nodesKept, QString helper, int answerMs)
    : m_timeoutMs(timeoutMs), m_nodesKept(nodesKept),
      m_program(helper.isEmpty() ? helperProgram() : std::move(helper)), m_answerMs(answerMs)
{
}

HelperAccessibility::~HelperAccessibility()
{
    // A helper ends by itself once its socket closes, as it must for a
    // sanitized build to check it for leaks; one that does not soon is
    // killed.
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    for (QDeadlineTimer ending(FinishMs); m_helper > 0;) {
        if (::waitpid(static_cast<pid_t>(m_helper), nullptr, WNOHANG) == m_helper)
            m_helper = 0;
        else if (ending.hasExpired())
            break;
        else
            ::usleep(2000);
    }
    end(0);
}

QString HelperAccessibility::helperProgram()
{
    const QString named = qEnvironmentVariable("VOCALIA_ACCESSIBILITY_HELPER");
    if (!named.isEmpty())
        return named;
    const QString name = QStringLiteral("vocalia-accessibility");
    if (QCoreApplication::instance()) {
        const QDir here(QCoreApplication::applicationDirPath());
        for (const QString &candidate :
             {here.filePath(name), here.filePath(QStringLiteral("../libexec/vocalia/") + name)}) {
            if (isProgram(candidate))
                return QDir::cleanPath(candidate);
        }
    }
    return QStringLiteral(VOCALIA_HELPER_DIR "/") + name;
}

bool HelperAccessibility::start()
{
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        say(QStringLiteral("helper"), QStringLiteral("Vocalia cannot start its accessibility helper: %1.")
                                          .arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_retry = QDeadlineTimer(RetryMostMs);
        return false;
    }
    // The helper's end becomes its descriptor 3; one that already is 3
    // is moved first, as a copy onto itself would stay closed on exec.
    if (ends[1] == HelperSocket) {
        const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, HelperSocket + 1);
        ::close(ends[1]);
        ends[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], HelperSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const QByteArray program = QFile::encodeName(m_program);
    const QByteArray timeout = QByteArray::number(m_timeoutMs);
    const QByteArray kept = QByteArray::number(m_nodesKept);
    const QByteArray owner = QByteArray::number(static_cast<qint64>(::getpid()));
    // The helper's calls are where they time out: it writes its debug
    // messages when this program does (QT_LOGGING_RULES it inherits).
    const char *verbose = logging::accessibility().isDebugEnabled() ? "--verbose" : nullptr;
    const char *arguments[] = {program.constData(),
                               "--timeout-ms",
                               timeout.constData(),
                               "--kept",
                               kept.constData(),
                               "--for-process",
                               owner.constData(),
                               verbose,
                               nullptr};
    pid_t pid = 0;
    const int failed = ends[1] < 0 ? EMFILE
                                   : ::posix_spawn(&pid, program.constData(), &actions, nullptr,
                                                   const_cast<char *const *>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (ends[1] >= 0)
        ::close(ends[1]);
    if (failed) {
        ::close(ends[0]);
        say(QStringLiteral("helper"),
            QStringLiteral("Vocalia cannot start its accessibility helper %1 (%2), so the messaging clients' "
                           "windows cannot be read; installing Vocalia again puts it back.")
                .arg(m_program, QString::fromLocal8Bit(std::strerror(failed))));
        m_retry = QDeadlineTimer(RetryMostMs);
        return false;
    }
    m_helper = pid;
    m_socket = ends[0];
    ++m_generation;
    return true;
}

void HelperAccessibility::end(int retryMs)
{
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    if (m_helper > 0) {
        ::kill(static_cast<pid_t>(m_helper), SIGKILL);
        while (::waitpid(static_cast<pid_t>(m_helper), nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_helper = 0;
    m_busReady = false;
    m_retry = QDeadlineTimer(retryMs);
}

void HelperAccessibility::say(const QString &key, const QString &text)
{
    if (!key.isEmpty() && !m_saidKeys.insert(key).second)
        return;
    qCWarning(logging::accessibility, "%s", qPrintable(text));
    Transcript::instance().note(text);
}

std::optional<QByteArray> HelperAccessibility::ask(const Question &question)
{
    if (m_helper == 0 && (!m_retry.hasExpired() || !start()))
        return std::nullopt;
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out.setVersion(helperprotocol::streamVersion());
        out << static_cast<quint8>(question.kind()) << QList<quint32>(m_heard.begin(), m_heard.end());
    }
    m_heard.clear();
    frame += question.arguments();
    std::optional<QByteArray> reply;
    const QDeadlineTimer answerDue(m_answerMs);
    if (helperprotocol::writeFrame(m_socket, frame))
        reply = helperprotocol::readFrame(m_socket, answerDue);
    if (!reply) {
        // Gone (its bus went away, or it broke) or stuck: a new one at once.
        const bool stuck = answerDue.hasExpired();
        int status = 0;
        bool exited = false;
        // One that hung up is ending: its word on why comes a moment later.
        for (QDeadlineTimer ending(stuck ? 0 : 1000); !exited;) {
            exited = ::waitpid(static_cast<pid_t>(m_helper), &status, WNOHANG) == m_helper;
            if (exited || ending.hasExpired())
                break;
            ::usleep(2000);
        }
        if (exited)
            m_helper = 0;
        const bool busGone = exited && WIFEXITED(status) && WEXITSTATUS(status) == BusGone;
        if (busGone && !m_busLost) {
            m_busLost = true;
            say(QString(),
                QStringLiteral("The accessibility bus went away; the messaging clients' windows are "
                               "read again as soon as it is back."));
        } else if (!busGone) {
            say(QString(), stuck ? QStringLiteral("Vocalia's accessibility helper did not answer within %1 "
                                                  "seconds; a new one is started.")
                                       .arg(m_answerMs / 1000.0)
                                 : QStringLiteral("Vocalia's accessibility helper ended unexpectedly; a new "
                                                  "one is started."));
        }
        // One that keeps breaking is not started again at every call.
        end(busGone ? 0 : m_retryMs);
        if (!busGone)
            m_retryMs = std::min(m_retryMs * 2, RetryMostMs);
        return std::nullopt;
    }
    std::optional<helperprotocol::AnswerHead> head = helperprotocol::readAnswer(*reply);
    if (!head) {
        garbled();
        return std::nullopt;
    }
    for (qsizetype i = 0; i + 1 < head->said.size(); i += 2)
        say(head->said.at(i), head->said.at(i + 1));
    const bool busReady = head->busReady;
    QByteArray result = std::move(head->result);
    if (busReady) {
        m_retryMs = RetryFirstMs;
        if (m_busLost) {
            m_busLost = false;
            say(QString(), QStringLiteral("The accessibility bus is back; the messaging clients' windows are "
                                          "read again."));
        }
    } else {
        // This helper's library will not find a bus any more: a new helper
        // looks again after a while.
        end(m_retryMs);
        m_retryMs = std::min(m_retryMs * 2, RetryMostMs);
    }
    m_busReady = busReady;
    return result;
}

void HelperAccessibility::garbled()
{
    say(QString(),
        QStringLiteral("Vocalia's accessibility helper gave an answer that is not one; a new one is "
                       "started."));
    end(m_retryMs);
    m_retryMs = std::min(m_retryMs * 2, RetryMostMs);
}

template <typename... T>
bool HelperAccessibility::readAnswer(const std::optional<QByteArray> &result, T &...values)
{
    if (!result)
        return false;
    Answer answer(*result);
    (answer >> ... >> values);
    if (answer.ok())
        return true;
    garbled();
    return false;
}

std::uint32_t HelperAccessibility::helperId(Id id) const
{
    return m_helper != 0 && (id >> 32) == (m_generation & GenerationMask) ? static_cast<std::uint32_t>(id)
                                                                          : 0;
}

HelperAccessibility::Id HelperAccessibility::ours(std::uint32_t helperId) const
{
    return helperId ? (Id(m_generation & GenerationMask) << 32) | helperId : 0;
}

bool HelperAccessibility::available()
{
    ask(Question(helperprotocol::Question::Available));
    return m_busReady;
}

HelperAccessibility::Id HelperAccessibility::windowRoot(std::uint32_t pid, const QString &title,
                                                        const QString &windowClass)
{
    Question question(helperprotocol::Question::WindowRoot);
    question << quint32(pid) << title << windowClass;
    const std::optional<QByteArray> result = ask(question);
    quint32 id = 0;
    return readAnswer(result, id) ? ours(id) : 0;
}

std::optional<QByteArray> HelperAccessibility::askAbout(helperprotocol::Question kind, Id control)
{
    const std::uint32_t id = helperId(control);
    if (!id)
        return std::nullopt;
    Question question(kind);
    question << id;
    return ask(question);
}

template <typename T>
std::optional<T> HelperAccessibility::readIfRead(const std::optional<QByteArray> &result)
{
    bool read = false;
    T value;
    if (!readAnswer(result, read, value) || !read)
        return std::nullopt;
    return value;
}

HelperAccessibility::Id HelperAccessibility::findControl(Id parent, const QString &controlClass,
                                                         const std::optional<QString> &title)
{
    const std::uint32_t from = helperId(parent);
    if (!from)
        return 0;
    Question question(helperprotocol::Question::FindControl);
    question << from << controlClass << title.has_value() << title.value_or(QString());
    const std::optional<QByteArray> result = ask(question);
    quint32 id = 0;
    return readAnswer(result, id) ? ours(id) : 0;
}

HelperAccessibility::Id HelperAccessibility::nextSibling(Id control)
{
    const std::optional<QByteArray> result = askAbout(helperprotocol::Question::NextSibling, control);
    quint32 id = 0;
    return readAnswer(result, id) ? ours(id) : 0;
}

QString HelperAccessibility::name(Id control)
{
    const std::optional<QByteArray> result = askAbout(helperprotocol::Question::Name, control);
    QString name;
    return readAnswer(result, name) ? name : QString();
}

std::optional<QString> HelperAccessibility::text(Id control)
{
    return readIfRead<QString>(askAbout(helperprotocol::Question::Text, control));
}

TextSince HelperAccessibility::textSince(Id control, const QString &seen, qint64 seenEnd,
                                         qint64 mostCharacters)
{
    const std::uint32_t id = helperId(control);
    if (!id)
        return {};
    // Only seen's last lines count there: the rest stays here.
    Question question(helperprotocol::Question::TextSince);
    question << id << seen.sliced(seenTailStart(seen)) << seenEnd << mostCharacters;
    const std::optional<QByteArray> result = ask(question);
    TextSince read;
    return readAnswer(result, read.text, read.grown, read.end) ? read : TextSince{};
}

std::string HelperAccessibility::busNameOf(std::uint32_t pid)
{
    Question question(helperprotocol::Question::BusNameOf);
    question << quint32(pid);
    const std::optional<QByteArray> result = ask(question);
    QByteArray name;
    return readAnswer(result, name) ? name.toStdString() : std::string();
}

std::optional<QStringList> HelperAccessibility::listItems(Id list)
{
    return readIfRead<QStringList>(askAbout(helperprotocol::Question::ListItems, list));
}

std::vector<HelperAccessibility::View> HelperAccessibility::conversationViews(Id window)
{
    const std::optional<QByteArray> result = askAbout(helperprotocol::Question::ConversationViews, window);
    if (!result)
        return {};
    std::vector<View> views;
    std::optional<std::vector<helperprotocol::ViewEntry>> entries = helperprotocol::readViews(*result);
    if (!entries) {
        garbled();
        return {};
    }
    for (helperprotocol::ViewEntry &entry : *entries)
        views.push_back({std::move(entry.name), ours(entry.control)});
    return views;
}

std::vector<HelperAccessibility::ProgramFrames> HelperAccessibility::frames(const QStringList &names)
{
    if (names.isEmpty())
        return {};
    Question question(helperprotocol::Question::Frames);
    question << names;
    const std::optional<QByteArray> result = ask(question);
    if (!result)
        return {};
    std::optional<std::vector<ProgramFrames>> programs = helperprotocol::readFrames(*result);
    if (!programs) {
        garbled();
        return {};
    }
    for (ProgramFrames &program : *programs) {
        for (Frame &frame : program.frames)
            frame.window = ours(static_cast<std::uint32_t>(frame.window));
    }
    return std::move(*programs);
}

} // namespace vocalia
