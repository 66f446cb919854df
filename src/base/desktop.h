#pragma once

namespace vocalia {

class Clipboard;
class MessengerContacts;
class WindowSystem;

// The parts of the desktop the program watches: the messaging clients'
// windows, the MSN client's contacts and the clipboard.
struct Desktop
{
    WindowSystem &windows;
    MessengerContacts &contacts;
    Clipboard &clipboard;
};

} // namespace vocalia
