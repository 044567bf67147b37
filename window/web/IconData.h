#pragma once

#include <cstddef>

// The program's icon as a PNG file, made into a source file by the build.
extern const unsigned char kIconPng[];
extern const std::size_t kIconPngSize;
