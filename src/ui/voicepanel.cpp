#include "ui/voicepanel.h"

#include "shell/mainlayout.h"
#include "shell/program.h"
#include "ui/listview.h"
#include "ui/sliderbinding.h"

#include <QLabel>
#include <QMenu>
#include <QSlider>

namespace vocalia {

namespace {
QLabel *header(const QString &caption, const char *name, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(9.75);
    label->setFont(font);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Disabled, QPalette::WindowText));
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}
} // namespace

VoicePanel::VoicePanel(Program &program, QWidget *parent)
    : QWidget(parent), m_buddiesHeader(header(QStringLiteral("  Buddies"), "lblSearch", this)),
      m_voiceHeader(header(QStringLiteral("  Voice"), "lblVoice", this)),
      m_buddyList(new ListView(program.buddyList, this)), m_voiceList(new ListView(program.voiceList, this)),
      m_speedLabel(new QLabel(QStringLiteral("Speed"), this)),
      m_pitchLabel(new QLabel(QStringLiteral("Pitch"), this)),
      m_speedSlider(new QSlider(Qt::Horizontal, this)), m_pitchSlider(new QSlider(Qt::Horizontal, this))
{
    m_buddyList->setObjectName(QStringLiteral("lstBuddies"));
    m_voiceList->setObjectName(QStringLiteral("lstVoice"));
    // The buddy's context menu: the name their messages are announced by.
    m_buddyList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_buddyList, &QWidget::customContextMenuRequested, this, [this, &program](const QPoint &at) {
        const QModelIndex row = m_buddyList->indexAt(at);
        if (!row.isValid())
            return;
        program.buddyList.setCurrentIndex(row.row());
        QMenu menu(m_buddyList);
        menu.setObjectName(QStringLiteral("menuBuddy"));
        menu.addAction(QStringLiteral("Spoken name…"), &program.voices(), &BuddyVoices::askSpokenName);
        // "Any chat program": the conversation the buddy was heard in, or
        // the whole program, can be left out.
        if (const auto place = program.currentBuddyPlace()) {
            menu.addAction(QStringLiteral("Do not read this conversation"), &program,
                           [&program] { program.leaveOutCurrentConversation(false); })
                ->setObjectName(QStringLiteral("menuLeaveOutConversation"));
            menu.addAction(QStringLiteral("Do not read %1").arg(place->program), &program,
                           [&program] { program.leaveOutCurrentConversation(true); })
                ->setObjectName(QStringLiteral("menuLeaveOutProgram"));
        }
        menu.exec(m_buddyList->viewport()->mapToGlobal(at));
    });
    QFont small = m_speedLabel->font();
    small.setPointSizeF(8);
    m_speedLabel->setFont(small);
    m_speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pitchLabel->setAlignment(Qt::AlignCenter);
    m_pitchLabel->setFont(small);
    m_speedSlider->setObjectName(QStringLiteral("sspeed"));
    m_pitchSlider->setObjectName(QStringLiteral("spitch"));
    new SliderBinding(m_speedSlider, program.speedSlider());
    new SliderBinding(m_pitchSlider, program.pitchSlider());
}

void VoicePanel::layOut(const MainLayout &layout, double twipsPerPixel)
{
    const auto place = [twipsPerPixel](QWidget *w, QRectF r) {
        r.translate(0, -MainLayout::DesignToolbarHeight);
        w->setGeometry(twipsToPixels(r, twipsPerPixel));
    };
    place(m_buddiesHeader, layout.buddiesHeader);
    place(m_voiceHeader, layout.voiceHeader);
    place(m_buddyList, layout.buddyList);
    place(m_voiceList, layout.voiceList);
    place(m_speedLabel, layout.speedLabel);
    place(m_speedSlider, layout.speedSlider);
    place(m_pitchLabel, layout.pitchLabel);
    place(m_pitchSlider, layout.pitchSlider);
}

} // namespace vocalia
