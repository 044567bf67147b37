#include <emscripten/em_asm.h>
#include <emscripten/emscripten.h>

#include <cstdint>

#include "MainForm.h"

// The shipped page, plus one entry for the browser suite: an option click
// with any index, which no button of the page can give, as
// window.memoryTypesTestClick(index). The shipped page is built without
// this file.

namespace {
MainForm* form = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void memory_types_test_click(int index) {
    form->optionClicked(static_cast<std::int16_t>(index));
}

int main() {
    static MainForm page;
    form = &page;
    EM_ASM({ window.memoryTypesTestClick = _memory_types_test_click; });
    return 0;
}
