#pragma once

#include <QString>

class BrowserPane;

// The browser pane plugin ("coursebrowser" beside the program, or in another of the
// application's library paths), loaded on the first call and kept for the rest of the run.
// Returns nullptr and sets the error text when it cannot be loaded.
BrowserPane *loadBrowserPane(QString *error);
