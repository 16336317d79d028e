#pragma once
// Writes a clip as a 16-bit mono PCM WAV file, for listening to the synthesizer's
// output and measuring it with sox. Test helper only: the game never writes sound.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "engine/audio/AudioClip.h"

namespace audiotest {

inline bool WriteWav(const engine::AudioClip& clip, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  auto tag = [&](std::string_view t) { out.write(t.data(), 4); };
  const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
  tag("RIFF");
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(engine::AudioClip::sampleRate);
  u32(engine::AudioClip::sampleRate * 2);  // bytes per second
  u16(2);                                  // bytes per frame
  u16(16);                                 // bits per sample
  tag("data");
  u32(dataBytes);
  for (const std::int16_t s : clip.samples) u16(static_cast<std::uint16_t>(s));
  return static_cast<bool>(out);
}

}  // namespace audiotest
