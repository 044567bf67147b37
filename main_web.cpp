#include "MainForm.h"

// The page keeps its window for as long as it is open: main returns, the
// runtime stays, and events reach the window from the page's event loop.
int main() {
    static MainForm form;
    return 0;
}
