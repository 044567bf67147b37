#pragma once

// The message loop of the Win32 window suites, run as the program runs it.

#include <windows.h>

#include <chrono>
#include <functional>

#include "MainForm.h"
#include "ReferenceWindow.h"

// The longest a test waits for a tick: a tick and a margin, so that a slower
// timer fails.
inline constexpr std::chrono::milliseconds kTick(reference::kTickMs + reference::kTickMarginMs);

// Runs the message loop until `done`; false when `limit` passes first.
inline bool pumpUntil(MainForm& form, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (!form.preTranslateMessage(message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
