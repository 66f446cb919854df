#pragma once

class QWidget;

namespace vocalia {

// When the Wayland compositor goes away under the program, Qt says so and
// ends the process at once, status 1, without the close sequence: speech
// would not be stopped nor the settings the close writes back (the window's
// place, the text window, the proxy) written. From this call on, the main
// window is closed as Ctrl+C closes it instead, and the program then ends
// with the status of a clean close. Call once, on the main thread.
void closeWhenTheCompositorGoes(QWidget *mainWindow);

} // namespace vocalia
