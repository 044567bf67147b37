#pragma once

#include "RuntimeError.h"

// The standard report of an unhandled error: a modal dialog of the page,
// titled with the application's title; when the user closes it, the window
// goes, since a page cannot close itself.
void showUnhandledErrorReport(const RuntimeError& error);
