// art_sheet <program folder> <sheet.png>: lays every picture the build drew (the image packs, the
// programs' resource packs, the resource database and the ads) onto one contact sheet. A run of
// frames of one animation shows as its first frame, named with the run.
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/image_decoder.h"
#include "platform/win/resources.h"
#include "tools/art/contact_sheet.h"
#include "tools/art/png_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::gfx::Pixmap;

std::shared_ptr<Pixmap> Decode(const std::vector<uint8_t>& bytes, const std::string& what) {
  std::optional<platform::gfx::DecodedImage> image =
      platform::gfx::DecodeImage(bytes.data(), bytes.size(), what);
  return image ? image->frames.front().pixels : nullptr;
}

struct Item {
  std::string group;  // pack file, or the database's folder and name pattern
  long number;        // the id or index within the group, for runs
  std::string name;
  std::vector<uint8_t> bytes;
  int width = 0, height = 0;  // from the header; pictures whose header does not read are left out
};

bool ReadSize(Item& item) {
  const auto size = platform::gfx::ReadImageSize(item.bytes.data(), item.bytes.size(), item.name);
  if (!size) return false;
  item.width = size->width;
  item.height = size->height;
  return true;
}

// The last two parts of a database path: its folder and file.
std::string ShortName(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  const size_t last = path.rfind('/');
  const size_t before =
      last == std::string::npos || last == 0 ? std::string::npos : path.rfind('/', last - 1);
  return before == std::string::npos ? path : path.substr(before + 1);
}

// "#123" -> 123, else -1.
long IdOf(const std::string& key) {
  return key.size() > 1 && key[0] == '#' && std::isdigit(static_cast<unsigned char>(key[1]))
             ? std::stol(key.substr(1))
             : -1;
}

void ReadPacks(const std::string& folder, std::vector<Item>* items) {
  std::vector<fs::path> packs;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".dll" || ext == ".res")) packs.push_back(entry.path());
  }
  std::sort(packs.begin(), packs.end());
  for (const fs::path& pack : packs) {
    std::vector<platform::PackEntry> entries;
    if (!platform::ReadResourcePack(pack.string(), &entries)) continue;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return IdOf(a.name) < IdOf(b.name); });
    for (const platform::PackEntry& e : entries) {
      // Strings and icon and cursor directories are no pictures; a cursor's picture follows its hot spot.
      if (e.type == "#6" || e.type == "#14" || e.type == "#12") continue;
      const std::string file = pack.filename().string();
      Item item{file + " " + e.type, IdOf(e.name), file + " " + e.name, e.data};
      if (e.type == "#1" && item.bytes.size() > 4)
        item.bytes.erase(item.bytes.begin(), item.bytes.begin() + 4);
      if (ReadSize(item)) items->push_back(std::move(item));
    }
  }
}

bool ReadKey(const std::string& ini, uint8_t key[16]) {
  std::ifstream in(ini);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("RcDbKey=", 0) == 0 && line.size() >= 40) {
      for (int i = 0; i < 16; ++i)
        key[i] = static_cast<uint8_t>(std::stoul(line.substr(8 + 2 * i, 2), nullptr, 16));
      return true;
    }
  return false;
}

void ReadDatabase(const std::string& folder, std::vector<Item>* items) {
  uint8_t key[16];
  if (!ReadKey(folder + "Orvanta_setup.ini", key)) return;
  sqlite3* db = nullptr;
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_open_v2((folder + "rc.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_key(db, key, 16) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT PATH, IMAGE FROM table1", -1, &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      const std::string path = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(rows, 1));
      Item item{path, -1, ShortName(path), {blob, blob + sqlite3_column_bytes(rows, 1)}};
      // "folder\\name_12.png": the group "folder\\name_#.png", the number 12.
      const size_t dot = path.rfind('.');
      size_t digits = dot == std::string::npos ? 0 : dot;
      while (digits > 0 && std::isdigit(static_cast<unsigned char>(path[digits - 1]))) --digits;
      if (dot != std::string::npos && digits < dot && dot - digits < 9) {
        item.group = path.substr(0, digits) + "#" + path.substr(dot);
        item.number = std::stol(path.substr(digits, dot - digits));
      }
      if (ReadSize(item)) items->push_back(std::move(item));
    }
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
}

// A frame run: eight or more consecutive numbers of one group at one size, wider than a thumbnail
// (the mounts' and the guard's frames). Icons of many gifts stay apart.
size_t RunEnd(const std::vector<Item>& items, size_t begin) {
  size_t end = begin + 1;
  const Item& first = items[begin];
  while (end < items.size() && items[end].group == first.group &&
         items[end].number == items[end - 1].number + 1 && items[end].width == first.width &&
         items[end].height == first.height)
    ++end;
  const bool frames = end - begin >= 8 && first.width > 2 * art::ContactSheet::kThumb;
  return frames ? end : begin + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <program folder> <sheet.png>\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  std::vector<Item> items;
  ReadPacks(folder, &items);
  std::vector<Item> database;
  ReadDatabase(folder, &database);
  std::stable_sort(database.begin(), database.end(), [](const Item& a, const Item& b) {
    return a.group != b.group ? a.group < b.group : a.number < b.number;
  });
  items.insert(items.end(), database.begin(), database.end());
  for (const char* ad : {"webdata/files/ads/ad1.png", "webdata/files/ads/ad2.png"}) {
    std::ifstream in(folder + ad, std::ios::binary);
    Item item{ad, -1, ad, {std::istreambuf_iterator<char>(in), {}}};
    if (ReadSize(item)) items.push_back(std::move(item));
  }

  // Only the first picture of a run is decoded, on all cores.
  struct Shown {
    const Item* item;
    std::string name;
    std::shared_ptr<Pixmap> picture;
  };
  std::vector<Shown> shown;
  for (size_t i = 0; i < items.size();) {
    const size_t end = RunEnd(items, i);
    std::string name = items[i].name;
    if (end - i > 1) name += " +" + std::to_string(end - i - 1) + " frames";
    shown.push_back({&items[i], name, nullptr});
    i = end;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned n = std::max(1u, std::thread::hardware_concurrency()); n > 0; --n)
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < shown.size();)
        shown[k].picture = Decode(shown[k].item->bytes, shown[k].name);
    });
  for (std::thread& w : workers) w.join();
  art::ContactSheet sheet;
  for (Shown& s : shown) sheet.Add(std::move(s.name), std::move(s.picture));
  const auto pixels = sheet.Render();
  if (!pixels) {
    fprintf(stderr, "art_sheet: no pictures in %s\n", folder.c_str());
    return 1;
  }
  const std::vector<uint8_t> png = art::EncodePng(*pixels);
  fs::create_directories(fs::path(argv[2]).parent_path());
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out.flush()) {
    fprintf(stderr, "art_sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  printf("art_sheet: %zu pictures on %s\n", sheet.size(), argv[2]);
  return 0;
}
