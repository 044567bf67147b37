/*
 * Checks how an EventBoundary runs event procedures and turns what they throw into one reported
 * error. An exception becomes a RuntimeError with a number and a description, which goes to the
 * report callback and as a line to standard error. The stop callback runs before the report, and
 * after the first failure the boundary runs nothing more.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "EventBoundary.h"
#include "RuntimeError.h"
#include "layout.h"

namespace {

// What each kind of exception that leaves an event procedure is reported as.
TEST(EventBoundary, EveryExceptionEndsInTheReportWithItsNumber) {
    struct Case {
        const char* what;
        void (*raise)();
        int number;
        const char* description;
    };
    const Case cases[] = {
        {"the logic's error 9", [] { throw runtime_errors::subscriptOutOfRange(); }, 9,
         "Subscript out of range"},
        {"a control's error 380", [] { throw runtime_errors::invalidPropertyValue(); }, 380,
         "Invalid property value"},
        {"exhausted memory", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
        {"a library's exception", [] { throw std::out_of_range("index"); }, 51, "Internal error"},
        {"something that is no exception class", [] { throw 42; }, 51, "Internal error"},
    };
    // Each case needs a new boundary, since one that has failed refuses further events.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> reports;
        // The stop callback is left empty here, and the boundary must still report.
        EventBoundary boundary({}, [&](const RuntimeError& error) {
            reports.push_back(std::to_string(error.number()) + " " + error.description());
        });
        // Capture starts before the event runs, because the line is written during run().
        testing::internal::CaptureStderr();
        EXPECT_FALSE(boundary.run(c.raise));
        const std::string line = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(boundary.failed());
        EXPECT_EQ(reports,
                  std::vector<std::string>{std::to_string(c.number) + " " + c.description});
        EXPECT_EQ(line, std::string(layout::programName()) + ": Run-time error '" +
                            std::to_string(c.number) + "': " + c.description + "\n");
    }
}

TEST(EventBoundary, FirstErrorStopsEventsThenIsReportedAndNothingRunsAfter) {
    std::vector<std::string> order;
    EventBoundary boundary([&] { order.push_back("stop"); },
                           [&](const RuntimeError& error) {
                               order.push_back("report " + std::to_string(error.number()));
                           });
    // An event that returns normally gives true and calls neither callback.
    EXPECT_TRUE(boundary.run([&] { order.push_back("event"); }));
    EXPECT_FALSE(boundary.failed());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(boundary.run([] { throw runtime_errors::subscriptOutOfRange(); }));
    // This event would add to `order` if it ran. The next one would throw, and a second "stop" or
    // "report" would show.
    EXPECT_FALSE(boundary.run([&] { order.push_back("after the error"); }));
    EXPECT_FALSE(boundary.run([] { throw runtime_errors::invalidPropertyValue(); }));
    // The captured text is dropped; capturing only keeps the error line out of the test's output.
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(order, (std::vector<std::string>{"event", "stop", "report 9"}));
}

TEST(EventBoundary, ReportTextIsNumberLineBlankLineDescription) {
    EXPECT_EQ(EventBoundary::reportText(runtime_errors::subscriptOutOfRange()),
              "Run-time error '9':\n\nSubscript out of range");
    EXPECT_EQ(EventBoundary::reportText(RuntimeError(380, "Invalid property value")),
              "Run-time error '380':\n\nInvalid property value");
    // A zero exit status would tell the calling process that the program had succeeded.
    EXPECT_NE(EventBoundary::kUnhandledErrorExitStatus, 0);
}

}  // namespace
