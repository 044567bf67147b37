// The standard report of an unhandled error, for real: this program starts
// a copy of itself that lets an error reach the event boundary, finds the
// message box that copy shows, reads it, presses OK and checks that the
// process then ends with a non-zero status.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "EventBoundary.h"
#include "RuntimeError.h"
#include "UnhandledErrorReport.h"
#include "WideText.h"
#include "layout.h"

namespace {

constexpr wchar_t kRaiseArgument[] = L"--raise-error-9";
constexpr wchar_t kMessageBoxClass[] = L"#32770";
constexpr int kMessageTextId = 0xFFFF;  // the static text of a message box

// In the child: the error of a click with a bad index, through the boundary.
int raiseThroughTheBoundary() {
    EventBoundary boundary(
        [] {}, [](const RuntimeError& error) { showUnhandledErrorReport(nullptr, error); });
    boundary.run([] { throw runtime_errors::subscriptOutOfRange(); });
    return 0;  // not reached: the report ends the process
}

struct Child {
    PROCESS_INFORMATION process{};
    ~Child() {
        if (process.hProcess != nullptr) {
            TerminateProcess(process.hProcess, 99);  // only if a check failed half-way
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
};

HWND findReportOf(DWORD processId) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        HWND box = nullptr;
        while ((box = FindWindowExW(nullptr, box, kMessageBoxClass, nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(box, &owner);
            if (owner == processId && IsWindowVisible(box)) {
                return box;
            }
        }
        Sleep(50);
    }
    return nullptr;
}

std::wstring textOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

TEST(UnhandledErrorReport, MessageBoxWithNumberAndDescriptionThenExitStatusOne) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + kRaiseArgument;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    Child child;
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &child.process));

    HWND box = findReportOf(child.process.dwProcessId);
    ASSERT_NE(box, nullptr) << "no message box appeared";
    EXPECT_EQ(textOf(box), toWide(layout::programName()));
    const std::wstring text = textOf(GetDlgItem(box, kMessageTextId));
    // The box may show the line breaks as CR LF or LF.
    std::wstring lines;
    for (wchar_t c : text) {
        if (c != L'\r') {
            lines += c;
        }
    }
    EXPECT_EQ(lines, L"Run-time error '9':\n\nSubscript out of range");
    EXPECT_NE(GetDlgItem(box, IDOK), nullptr) << "an OK button";
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "only an OK button";

    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(child.process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(child.process.hProcess, &status);
    EXPECT_EQ(status, EventBoundary::kUnhandledErrorExitStatus);
    EXPECT_NE(status, 0u);
    CloseHandle(child.process.hThread);
    CloseHandle(child.process.hProcess);
    child.process = {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == kRaiseArgument) {
        return raiseThroughTheBoundary();
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
