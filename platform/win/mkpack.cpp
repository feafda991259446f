// mkpack OUTPUT [TYPE NAME FILE]...: writes a resource pack holding the given files. Types and
// names are "#<id>" for integer ids or a string (PNG, GIF, ...).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/resources.h"

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 3 != 0) {
    fprintf(stderr, "usage: mkpack OUTPUT [TYPE NAME FILE]...\n");
    return 2;
  }
  std::vector<platform::PackEntry> entries;
  for (int i = 2; i < argc; i += 3) {
    std::ifstream in(argv[i + 2], std::ios::binary);
    if (!in) {
      fprintf(stderr, "mkpack: cannot read %s\n", argv[i + 2]);
      return 1;
    }
    entries.push_back({argv[i], argv[i + 1], std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  if (!platform::WriteResourcePack(argv[1], entries)) {
    fprintf(stderr, "mkpack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
