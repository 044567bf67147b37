/*
 * Shows a runtime error in the page's dialog, with the text EventBoundary builds for it.
 */
#include "UnhandledErrorReport.h"

#include "EventBoundary.h"
#include "Page.h"
#include "layout.h"

void showUnhandledErrorReport(const RuntimeError& error) {
    page::showReport(layout::programName(), EventBoundary::reportText(error),
                     layout::kReportButtonText);
}
