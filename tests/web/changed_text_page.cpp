#include <cstddef>
#include <string>

#include "MainForm.h"
#include "Page.h"
#include "layout.h"

// The shipped page as a later build with one text changed: the label's
// caption ends in " (2)". The app suite serves it in place of the shipped
// page to see an update reach a page that a service worker keeps.
int main() {
    static MainForm form;
    const std::size_t label = *layout::find("Label1", 0);
    page::setText(static_cast<int>(label), std::string(layout::kLabel1Caption) + " (2)");
    return 0;
}
