#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace vocalia {

class ListView;
class Program;
struct MainLayout;

// The main window's controls under the toolbar: the buddy list on the left,
// the voice list with the speed and pitch sliders on the right.
class VoicePanel : public QWidget
{
    Q_OBJECT
public:
    explicit VoicePanel(Program &program, QWidget *parent = nullptr);

    // Puts the controls where the layout says; the layout's places count
    // from the top of a toolbar of the design height, the panel starts under
    // the real one.
    void layOut(const MainLayout &layout, double twipsPerPixel);

private:
    QLabel *m_buddiesHeader;
    QLabel *m_voiceHeader;
    ListView *m_buddyList;
    ListView *m_voiceList;
    QLabel *m_speedLabel;
    QLabel *m_pitchLabel;
    QSlider *m_speedSlider;
    QSlider *m_pitchSlider;
};

} // namespace vocalia
