#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

namespace vocalia {

class SettingsStore;

// The text window's stored size, place, font and font size, and the rules
// that turn stored texts into something the window can show.
struct TextWindowSettings
{
    static constexpr int MinimumFontSize = 1;
    static constexpr int MaximumFontSize = 200;
    static constexpr double DefaultWidth = 5280;
    static constexpr double DefaultHeight = 2505;
    static constexpr int DefaultFontSize = 18;
    // Smallest size that still shows the text box and the font controls.
    static constexpr double MinimumWidth = 3000;
    static constexpr double MinimumHeight = 1800;

    QRectF placement; // twips
    QString font;
    int fontSize = DefaultFontSize;

    // Reads the stored values. screen is the desktop's available area in
    // twips. A value that is not a number, a size of nothing or more than the
    // screen, or a place that would leave the window out of reach falls back
    // to the default; a font that is not installed becomes fallbackFont, a
    // size outside 1 to 200 the default 18.
    static TextWindowSettings load(const SettingsStore &store, const QRectF &screen,
                                   const QStringList &installedFonts, const QString &fallbackFont);
    void save(SettingsStore &store) const;
};

// Places of the text box and the frame under it for a window of outer size
// W x H twips; nothing when the text box would have no size.
struct TextWindowLayout
{
    QRectF textBox;
    double frameTop = 0;
    double frameLeft = 120;
};
std::optional<TextWindowLayout> layOutTextWindow(double W, double H);

} // namespace vocalia
