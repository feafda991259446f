// orvanta_sounds DIR: writes the gift effects' sounds into DIR (the program folder's "sound"):
// bomb.wav (a falling rumble), kiss.wav (two short chirps), queqiao.wav (a rising bell run) and
// dasheng.wav (a gong over a growl, for the great sage's mount).
// 16-bit mono PCM at 22050 Hz; placeholders that sound like what they stand for.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void Put32(std::ofstream& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
}
void Put16(std::ofstream& out, uint16_t v) {
  out.put(static_cast<char>(v & 0xFF));
  out.put(static_cast<char>(v >> 8));
}

bool WriteWav(const std::string& path, double seconds, const std::function<double(double)>& wave) {
  const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  Put32(out, 36 + frames * 2);
  out.write("WAVEfmt ", 8);
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kRate);
  Put32(out, kRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.write("data", 4);
  Put32(out, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const double s = std::clamp(wave(static_cast<double>(i) / kRate), -1.0, 1.0);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(s * 30000)));
  }
  return static_cast<bool>(out);
}

// A repeatable noise source, so each build writes the same files.
double Noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / (1u << 23) - 1.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: orvanta_sounds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  uint32_t seed = 12345;
  double low = 0;
  bool ok = WriteWav(dir + "/bomb.wav", 1.2, [&](double t) {
    low += (Noise(seed) - low) * 0.08;  // low-passed noise: a rumble
    return (low * 3 + 0.5 * std::sin(2 * M_PI * (90 - 40 * t) * t)) * std::exp(-3.5 * t);
  });
  ok &= WriteWav(dir + "/kiss.wav", 0.5, [](double t) {
    const double chirp = t < 0.2 ? t : t - 0.25;
    if (chirp < 0 || chirp > 0.15) return 0.0;
    return 0.6 * std::sin(2 * M_PI * (1200 + 4000 * chirp) * chirp) * std::sin(M_PI * chirp / 0.15);
  });
  ok &= WriteWav(dir + "/queqiao.wav", 1.6, [](double t) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    double s = 0;
    for (int n = 0; n < 4; ++n) {
      const double start = n * 0.25;
      if (t < start) continue;
      const double u = t - start;
      s += 0.3 * std::sin(2 * M_PI * notes[n] * u) * std::exp(-2.5 * u);
    }
    return s;
  });
  // The great sage's mount: a gong with a falling growl under it.
  double growl = 0;
  ok &= WriteWav(dir + "/dasheng.wav", 1.4, [&](double t) {
    growl += (Noise(seed) - growl) * 0.05;
    const double gong = 0.4 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 331 * t);
    return (gong + growl * 2 * std::sin(2 * M_PI * (140 - 60 * t) * t)) * std::exp(-2.2 * t);
  });
  if (!ok) {
    fprintf(stderr, "orvanta_sounds: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
