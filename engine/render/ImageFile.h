#pragma once
// Pictures to files: screen captures saved as PNG for screenshots and test evidence.

#include <filesystem>

#include "engine/runtime/Bitmap.h"

namespace engine {

// Writes the image as an 8-bit RGBA PNG; false (and a log line) if it is empty or the
// file cannot be written.
bool SavePng(const Bitmap& image, const std::filesystem::path& path);

}  // namespace engine
