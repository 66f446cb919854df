#include "base/messagepattern.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>

namespace vocalia {

namespace {

// The most a match may use of the JIT stack, as QRegularExpression allows.
constexpr size_t JitStackStart = 32 * 1024;
constexpr size_t JitStackMost = 512 * 1024;

// What one thread needs to match: kept for the thread's life, so that a
// match allocates nothing.
struct MatchScratch
{
    MatchScratch()
        : data(pcre2_match_data_create(1, nullptr)), context(pcre2_match_context_create(nullptr)),
          jitStack(pcre2_jit_stack_create(JitStackStart, JitStackMost, nullptr))
    {
        if (context && jitStack)
            pcre2_jit_stack_assign(context, nullptr, jitStack);
    }
    ~MatchScratch()
    {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(jitStack);
    }
    MatchScratch(const MatchScratch &) = delete;
    MatchScratch &operator=(const MatchScratch &) = delete;

    pcre2_match_data *data;
    pcre2_match_context *context;
    pcre2_jit_stack *jitStack;
};

} // namespace

struct MessagePattern::Code
{
    Code(pcre2_code *c, bool j) : code(c), jit(j) {}
    ~Code() { pcre2_code_free(code); }
    Code(const Code &) = delete;
    Code &operator=(const Code &) = delete;
    pcre2_code *code;
    // Compiled to machine code as well, which a text known to be valid
    // UTF-16 is handed to straight away.
    bool jit;
};

MessagePattern::MessagePattern(const QString &pattern)
{
    if (pattern.isEmpty())
        return;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The options QRegularExpression compiles a pattern with by default.
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), size_t(pattern.size()),
                                     PCRE2_UTF, &error, &errorOffset, nullptr);
    if (!code)
        return;
    // Without the JIT (not built for this machine) the interpreter matches.
    const bool jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    m_code = std::make_shared<const Code>(code, jit);
}

MessagePattern::Match MessagePattern::match(QStringView text) const
{
    if (!m_code)
        return Match::No;
    thread_local MatchScratch scratch;
    if (!scratch.data)
        return Match::GaveUp;
    // An empty view may have no data at all; the library wants a pointer.
    static const char16_t nothing = 0;
    const auto *subject = text.isEmpty() ? &nothing : text.utf16();
    // A text without surrogates is valid UTF-16, so the check the library
    // would make first can be left out; any other is checked by it.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
    const auto matcher = plain && m_code->jit ? pcre2_jit_match : pcre2_match;
    const int result = matcher(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject), size_t(text.size()), 0, 0,
                               scratch.data, scratch.context);
    if (result >= 0)
        return Match::Yes;
    switch (result) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_NOMEMORY:
        return Match::GaveUp;
    default:
        // No match, and a text that is not valid UTF-16 (a lone surrogate),
        // which nothing matches.
        return Match::No;
    }
}

} // namespace vocalia
