#pragma once

#include <QString>

namespace vocalia {

// Program-wide run state shared by the speech queue, the window reader and
// the windows. One instance lives for the whole run.
struct RunState
{
    bool stopRequested = false;   // the user asked to stop; cleared when the next text is spoken
    bool textWindowOpen = false;  // the text window is showing
    bool mainClosing = false;     // the main window is being closed
    bool audioErrorShown = false; // the audio failure messages were shown this run
    bool readingPaused = false;   // Pause reading: no source is read until it is pressed again
    bool speechUnavailable = false;
    QString lastSpokenText; // what Repeat speaks
    QString myScreenName;   // the user's own screen name in the AOL client
    QString richEditClass;  // class of the MSN conversation text control
};

} // namespace vocalia
