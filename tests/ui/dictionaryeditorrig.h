#pragma once

// The dictionary editor on a folder of its own, and waits for the modal
// dialogs it opens.
#include "support/recordingspeech.h"
#include "support/scriptedprompts.h"
#include "ui/dictionaryeditor.h"
#include "ui/entrydialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace vocalia::test {

// Runs action on the next modal dialog of type T as soon as it is up.
// Gives up after a while, so that a dialog that never comes cannot leave an
// action behind for a later test.
template <typename T>
void whenModal(std::function<void(T *)> action, int *seen = nullptr, int triesLeft = 500)
{
    QTimer::singleShot(triesLeft == 500 ? 0 : 5, [action, seen, triesLeft] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            if (seen)
                ++*seen;
            action(dialog);
        } else if (triesLeft > 0) {
            whenModal<T>(action, seen, triesLeft - 1);
        }
    });
}

// Fails the test and closes the dialog if any modal dialog comes up while
// this watch lives.
struct NoDialogWatch
{
    QTimer timer;
    bool opened = false;
    NoDialogWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        timer.start(0);
    }
};

inline void typeEntry(EntryDialog *dialog, const QString &word, const QString &translation,
                      QPushButton *button)
{
    dialog->wordBox()->setText(word);
    dialog->translationBox()->setText(translation);
    QTest::mouseClick(button, Qt::LeftButton);
}

struct Editor
{
    QTemporaryDir folder;
    ScriptedPrompts prompts;
    int32_t sortOrder = 0;
    std::unique_ptr<DictionaryEditor> form;

    DictionaryEditor &open()
    {
        form = std::make_unique<DictionaryEditor>(folder.path(), sortOrder, prompts,
                                                  [] { return std::make_unique<RecordingSpeech>(); });
        form->show();
        return *form;
    }
    QString path(const QString &name) const { return folder.filePath(name + QStringLiteral(".imt")); }
    QByteArray file(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString &name, const QByteArray &content) const
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    QStringList table() const
    {
        QStringList rows;
        for (int row = 1; row < form->rowCount(); ++row)
            rows << form->cellText(row, 0) + u'|' + form->cellText(row, 1);
        return rows;
    }
    void pick(const QString &name) const
    {
        const int index = form->dictionaryBox()->findText(name);
        form->dictionaryBox()->setCurrentIndex(index);
        Q_EMIT form->dictionaryBox()->activated(index);
    }
    // Double-clicks the cell, runs action on the entry dialog that opens.
    void doubleClick(int row, int column, std::function<void(EntryDialog *)> action) const
    {
        whenModal<EntryDialog>(std::move(action));
        QTableWidget *table = form->entryTable();
        const QRect cell = table->visualRect(table->model()->index(row - 1, column));
        if (!cell.isValid())
            qFatal("row %d is not on screen", row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QStringList folderFiles() const { return QDir(folder.path()).entryList(QDir::Files); }
    void screenshot(QWidget *widget, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("VOCALIA_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            widget->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace vocalia::test
