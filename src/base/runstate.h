#pragma once

#include <QString>

#include <cstdint>

namespace vocalia {

// Program-wide run state shared by the speak routine, the window reader and
// the windows. One instance lives for the whole run.
struct RunState
{
    bool StopRequested = false;   // the user asked to stop; cleared by the next speak
    bool TextWindowOpen = false;  // the text window is showing
    int32_t SecondsCounter = 0;   // advanced once a second; bounds the speak wait
    bool MainClosing = false;     // the main window is being closed
    bool AudioErrorShown = false; // the audio failure messages were shown this run
    bool ReaderBusy = false;      // a reader pass is in progress
    bool SpeechUnavailable = false;
    QString LastSpokenText; // what Repeat speaks
    QString MyScreenName;   // the user's own screen name in the AOL client
    QString RichEditClass;  // class of the MSN conversation text control
};

} // namespace vocalia
