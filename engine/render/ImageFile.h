#pragma once
// Pictures and files: screen captures saved as PNG for screenshots and test evidence,
// and the PNG pictures the game ships (the worlds screen's pictures) read back.

#include <filesystem>
#include <string>

#include "engine/runtime/Bitmap.h"

namespace engine {

// Writes the image as an 8-bit RGBA PNG, whole or not at all (a temporary file renamed
// into place); false, with one log line, if it is empty or the file cannot be written,
// and then no file is left at `path` that was not there before.
bool SavePng(const Bitmap& image, const std::filesystem::path& path);

// Reads a PNG (any bit depth or colour type) as 8-bit RGBA; an empty image and `problem`
// set when the file is missing, not a PNG, damaged, or larger than 4096 on a side.
[[nodiscard]] Bitmap LoadPng(const std::filesystem::path& path, std::string& problem);

}  // namespace engine
