#pragma once

#include "platform/accessibility/accessibledesktop.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>

namespace vocalia {

namespace helperprotocol {
enum class Question : quint8;
}

// The accessible desktop read by a helper process (vocalia-accessibility)
// that answers each call with an AtspiAccessibility of its own.
//
// The helper is started on the first call. The accessibility library cannot
// connect again within a process once its bus went away, so when the bus
// goes (the session's accessibility service stopped or restarted) the
// helper ends, and the next call starts a new one that finds the bus anew:
// reading resumes by itself once the bus is back. A helper that finds no
// bus ends too, as does one that does not answer within AnswerMs (it is
// killed) or breaks; a new one is tried after half a second, then after a
// while doubling up to RetryMostMs, until one answers with the bus.
// Controls found by an earlier helper find nothing.
//
// What the helper says (a program not on the bus, one not answering) goes
// to the log as it would from this process, each word said once at most
// once.
//
// Used from one thread, which must outlive it: the helper ends when the
// thread that started it ends (or this process does).
class HelperAccessibility : public AccessibleDesktop
{
public:
    // Controls are the helper's numbers with the helper they came from in
    // the upper half (kept clear of the top bit).
    //
    // helper: the helper program; empty to find it (helperProgram()).
    // answerMs: how long an answer is waited for before the helper is taken
    // for stuck.
    explicit HelperAccessibility(int timeoutMs = 300, int nodesKept = 4096, QString helper = QString(),
                                 int answerMs = AnswerMs);
    ~HelperAccessibility() override;

    // Whether the bus can be reached, through a helper started when needed.
    bool available() override;
    Id windowRoot(std::uint32_t pid, const QString &title, const QString &windowClass) override;
    Id findControl(Id parent, const QString &controlClass, const std::optional<QString> &title) override;
    Id nextSibling(Id control) override;
    QString name(Id control) override;
    std::optional<QString> text(Id control) override;
    TextSince textSince(Id control, const QString &seen, qint64 seenEnd, qint64 mostCharacters) override;
    // Told to the helper with the next call.
    void heardFrom(std::uint32_t pid) override { m_heard.insert(pid); }
    std::string busNameOf(std::uint32_t pid) override;
    std::optional<QStringList> listItems(Id list) override;
    std::vector<View> conversationViews(Id window) override;
    std::vector<ProgramFrames> frames(const QStringList &names) override;

    // The running helper's process id; 0 when none runs.
    qint64 helperProcess() const { return m_helper; }

    // Where the helper is: VOCALIA_ACCESSIBILITY_HELPER when set, else beside
    // this program, else where the package puts it.
    static QString helperProgram();

    static constexpr int RetryFirstMs = 500;
    static constexpr int RetryMostMs = 30000;
    // How long a helper is given to end by itself when the program is done
    // with it.
    static constexpr int FinishMs = 2000;
    static constexpr int AnswerMs = 20000;

private:
    class Question;
    // The answer's result, after the helper's word on its bus and what it
    // said; nothing when there is no helper or it failed.
    std::optional<QByteArray> ask(const Question &question);
    // Asks kind about control alone; nothing, without asking, when control
    // came from an earlier helper.
    std::optional<QByteArray> askAbout(helperprotocol::Question kind, Id control);
    bool start();
    // Ends the helper; a new one may start after retryMs.
    void end(int retryMs);
    // An answer that does not read as one: said, and the helper replaced.
    void garbled();
    // The result's values, in order; false (after garbled() when it does not
    // read as them) when there is none.
    template <typename... T> bool readAnswer(const std::optional<QByteArray> &result, T &...values);
    // A value the helper says whether it could read: nothing when it could
    // not, or when there is no answer.
    template <typename T> std::optional<T> readIfRead(const std::optional<QByteArray> &result);
    std::uint32_t helperId(Id id) const;
    Id ours(std::uint32_t helperId) const;
    void say(const QString &key, const QString &text);

    int m_timeoutMs;
    int m_nodesKept;
    QString m_program;
    int m_answerMs;
    qint64 m_helper = 0;
    int m_socket = -1;
    std::uint32_t m_generation = 0;
    QDeadlineTimer m_retry; // expired: a helper may start
    int m_retryMs = RetryFirstMs;
    bool m_busReady = false;
    bool m_busLost = false; // said that the bus went away
    std::set<std::uint32_t> m_heard;
    std::set<QString> m_saidKeys;
};

} // namespace vocalia
