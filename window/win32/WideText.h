#pragma once

#include <string>
#include <string_view>

// The layout keeps its texts in UTF-8; the W functions want UTF-16.
std::wstring toWide(std::string_view utf8);
