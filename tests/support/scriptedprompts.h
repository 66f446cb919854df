#pragma once

#include "base/userprompts.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace vocalia::test {

// Records every message shown and answers input boxes from a script.
class ScriptedPrompts : public UserPrompts
{
public:
    struct Message
    {
        QString text;
        Icon icon;
    };

    void showMessage(const QString &text, Icon icon) override
    {
        messages.append({text, icon});
        if (onMessage)
            onMessage(text);
    }
    QString askText(const QString &prompt, const QString &, const QString &) override
    {
        prompts.append(prompt);
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    QString askFileToOpen(const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Message &m : messages)
            out << m.text;
        return out;
    }

    QList<Message> messages;
    QStringList prompts;
    QStringList inputs;
    QStringList files;
    std::function<void(const QString &)> onMessage;
};

} // namespace vocalia::test
