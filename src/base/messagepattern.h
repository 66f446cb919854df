#pragma once

#include <QString>
#include <QStringView>

#include <memory>

namespace vocalia {

// A regular expression matched against every message a source brings, so
// it is compiled once and each match allocates nothing. It reads patterns
// exactly as QRegularExpression does (the same PCRE2 library and options),
// which is what the setup checks a pattern with.
class MessagePattern
{
public:
    enum class Match { No, Yes, GaveUp };

    MessagePattern() = default;
    // An empty or invalid pattern gives a pattern that is empty.
    explicit MessagePattern(const QString &pattern);

    // GaveUp when the match hit a limit written in the pattern (or the
    // matcher's own stack): the answer is unknown.
    Match match(QStringView text) const;

private:
    struct Code;
    std::shared_ptr<const Code> m_code;
};

} // namespace vocalia
