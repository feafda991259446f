// A WAV file of a plain 16-bit tone, the kind of file the effect sounds play.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace test_child {

// `frames` frames of `channels` channels at `rate` a second.
inline void WriteToneWav(const std::string& path, uint32_t frames, uint16_t channels = 1,
                         uint32_t rate = 22050) {
  const uint32_t data = frames * channels * 2;
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + data);
  out << "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out << "data";
  u32(data);
  for (uint32_t i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>((i % 50) * 600));
}

}  // namespace test_child
