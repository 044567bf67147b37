#pragma once

class QWidget;
class RuntimeError;

// The standard report of an unhandled error on Qt: a modal message box titled
// with the program's name, then the end of the event loop with a non-zero
// status. During load, before the loop runs, start-up sees the failure instead.
void showUnhandledErrorReport(QWidget* owner, const RuntimeError& error);
