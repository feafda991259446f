// orvanta_rcdb PROGRAM_DIR: writes PROGRAM_DIR/rc.db, the resource database of Orvanta, with a
// drawn picture for every name of the image path table the programs ask for. The file is
// encrypted with SQLCipher under the key RcDbKey of PROGRAM_DIR/Orvanta_setup.ini.
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "orvanta/app/res/MountFrames.h"
#include "orvanta/app/res/ResImagePath.h"
#include "orvanta/app/tools/rcdb/effect_pictures.h"
#include "tools/art/gif_writer.h"
#include "tools/art/room_art.h"
#include "tools/art/sketch.h"

namespace {

struct Picture {
  std::string name;
  std::function<std::vector<uint8_t>()> draw;
  std::vector<uint8_t> bytes;
};

// A plain panel for a name no drawing knows; no picture carries a label.
std::vector<uint8_t> Plain(int width, int height, double hue) {
  art::Sketch s(width, height);
  const art::Rgba c = art::Hsv(hue, 0.55, 0.9);
  s.Panel(0, 0, width, height, std::min(width, height) / 8.0, c.Lighter(0.3), c.Darker(0.2));
  return s.Png();
}

// The connecting overlay's waiting mark: a ring of dots, one lit with a fading tail, turning one
// step per frame on a clear ground.
std::vector<uint8_t> Spinner(int size, int frames) {
  std::vector<art::GifFrame> list;
  const double c = size / 2.0, ring = size * 0.36, dot = size * 0.085;
  for (int f = 0; f < frames; ++f) {
    art::Sketch s(size, size);
    for (int i = 0; i < frames; ++i) {
      const int age = (f - i + frames) % frames;  // 0: the lit dot
      const double a = 2 * M_PI * i / frames - M_PI / 2;
      const art::Rgba lit{1.0, 0.31, 0.55}, dim{0.55, 0.48, 0.70};
      const double t = std::min(1.0, age / 3.0);
      const art::Rgba col{lit.r + (dim.r - lit.r) * t, lit.g + (dim.g - lit.g) * t,
                          lit.b + (dim.b - lit.b) * t};
      s.Circle(c + std::cos(a) * ring, c + std::sin(a) * ring, dot * (age == 0 ? 1.35 : 1.0), col);
    }
    list.push_back({s.pixels(), 100});
  }
  return art::EncodeGif(list);
}

// The round mask of a head picture of radius r.
std::vector<uint8_t> Circle(int r) {
  art::Sketch s(2 * r, 2 * r);
  s.Circle(r, r, r, {1, 1, 1});
  return s.Png();
}

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) {
    const char32_t c = *text;  // the names hold no surrogate pairs
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Series {
  int type;
  int width, height;
  std::vector<int> indexes;  // empty: a name without an index
  int frames = 1;            // above 1: an animated GIF
};

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) out.push_back(i);
  return out;
}

// Which indexes each numbered series gets: the scene and gift items, levels, ranks and packages
// the room and gift windows ask for.
std::vector<Series> PlannedSeries() {
  std::vector<int> items = Range(1, 130);
  items.push_back(151);  // the points card
  std::vector<int> packages = Range(1, 50);
  packages.insert(packages.end(), {61, 62, 70, 115});
  std::vector<int> bags;  // the lucky bag of doors 0-6: door x 10 + 1 to 9
  for (int door = 0; door <= 6; ++door)
    for (int k = 1; k <= 9; ++k) bags.push_back(door * 10 + k);
  return {
      {1, 34, 16, {}},  // the chat's system badge, shown at its own size
      {2, 20, 20, {}},
      {3, 0, 0, {15, 18, 22, 25, 30}},
      {20, 40, 40, {}, 8},
      {75, 60, 60, {}},
      {93, 80, 80, {}},
      {101, 120, 120, items},
      {102, 48, 48, items, 4},
      {103, 160, 160, items, 6},
      {104, 48, 48, items},
      {105, 48, 48, items},
      {106, 300, 60, Range(1, 10)},
      {107, 64, 64, {}},
      {108, 400, 120, {10, 30, 66, 188, 520, 1314, 3344}},
      {109, 300, 60, {}},
      {110, 400, 60, {}},
      {112, 36, 36, Range(0, 10)},  // free-present floaters: items 0-4, 5 from the burst
      {113, 1638, 81, {}},          // the burst strip: 14 cells of 117 x 81
      {114, 200, 200, {}},
      {115, 200, 200, {}},
      {116, 200, 200, {}},
      {117, 300, 300, {}},
      {118, 150, 150, {}},
      {119, 32, 32, items},
      {120, 18, 18, Range(0, 16)},  // guard symbols: 0 for a guard mode, else 1 to 16 by level
      {121, 16, 16, Range(1, 18)},  // guard level numbers up to 18
      {125, 32, 14, Range(1, 10)},
      {126, 20, 20, Range(1, 10)},
      {127, 48, 48, Range(1, 10)},
      {210, 300, 300, Range(1, 20)},
      {211, 300, 300, Range(1, 28)},
      {300, 45, 45, packages},
      {301, 65, 65, packages, 4},
      {350, 60, 60, bags},
  };
}

std::vector<Picture> Plan() {
  std::vector<Picture> plan;
  for (const Series& series : PlannedSeries()) {
    const std::vector<int> indexes = series.indexes.empty() ? std::vector<int>{65535} : series.indexes;
    for (int index : indexes) {
      const std::string name = GetResImagePath(series.type, static_cast<uint16_t>(index));
      const double hue = series.type * 37.0 + index * 11.0;
      std::function<std::vector<uint8_t>()> draw;
      if (series.type == 3)
        draw = [index] { return Circle(index); };
      else if (series.type == 20)
        draw = [=] { return Spinner(series.width, series.frames); };
      else
        draw = [=] {
          std::vector<uint8_t> bytes =
              art::RoomPicture(series.type, index, series.width, series.height, series.frames);
          return bytes.empty() ? Plain(series.width, series.height, hue) : bytes;
        };
      plan.push_back({name, draw, {}});
    }
  }
  // The mounts whose frames live in the database, at their own size.
  for (const MountFrames& m : MountFramesTable()) {
    if (!m.fromDatabase) continue;
    for (int i = m.first; i <= m.last; ++i) {
      const std::string name = GetResImagePath(m.packOrType, static_cast<uint16_t>(i));
      bool known = false;
      for (const Picture& p : plan) known = known || p.name == name;
      if (known) continue;  // two mount ids share some series
      plan.push_back({name,
                      [m, i] {
                        return art::MountFrame(m.id, Utf8(m.name), m.width, m.height, i - m.first,
                                               m.frameCount);
                      },
                      {}});
    }
  }
  return plan;
}

bool ReadKey(const std::string& ini, uint8_t key[16]) {
  std::ifstream in(ini);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RcDbKey=", 0) != 0) continue;
    const std::string hex = line.substr(8, 32);
    if (hex.size() != 32) return false;
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    return true;
  }
  return false;
}

bool Write(const std::string& file, const uint8_t key[16], const std::vector<Picture>& pictures) {
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  bool ok =
      sqlite3_open(file.c_str(), &db) == SQLITE_OK && sqlite3_key(db, key, 16) == SQLITE_OK &&
      sqlite3_exec(db,
                   "CREATE TABLE table1(PATH TEXT, MD5 TEXT, SIZE INTEGER, IMAGE BLOB, PRIMARY KEY(PATH));"
                   "BEGIN;",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok &&
       sqlite3_prepare_v2(db, "INSERT INTO table1 VALUES(?, '', ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    sqlite3_bind_text(insert, 1, p.name.data(), static_cast<int>(p.name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(p.bytes.size()));
    sqlite3_bind_blob(insert, 3, p.bytes.data(), static_cast<int>(p.bytes.size()), SQLITE_STATIC);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) fprintf(stderr, "orvanta_rcdb: %s\n", sqlite3_errmsg(db));
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: orvanta_rcdb PROGRAM_DIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  uint8_t key[16];
  if (!ReadKey(dir + "Orvanta_setup.ini", key)) {
    fprintf(stderr, "orvanta_rcdb: no 32-digit RcDbKey in %sOrvanta_setup.ini\n", dir.c_str());
    return 1;
  }
  std::vector<Picture> pictures = Plan();
  // The gift effects' pictures, at the sizes the effects draw them, replace placeholders of their name.
  for (EffectPicture& effect : EffectPictures(dir)) {
    auto same = std::find_if(pictures.begin(), pictures.end(),
                             [&](const Picture& p) { return p.name == effect.name; });
    if (same != pictures.end())
      same->draw = std::move(effect.draw);
    else
      pictures.push_back({effect.name, std::move(effect.draw), {}});
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned n = std::max(1u, std::thread::hardware_concurrency()); n > 0; --n)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < pictures.size();) pictures[i].bytes = pictures[i].draw();
    });
  for (std::thread& w : workers) w.join();
  const std::string temporary = dir + "rc.db.new";
  if (!Write(temporary, key, pictures)) return 1;
  std::filesystem::rename(temporary, dir + "rc.db");
  printf("orvanta_rcdb: %zu pictures in %src.db\n", pictures.size(), dir.c_str());
  return 0;
}
