/*
 * Streams /proc/self/maps through fixed stack buffers, cuts it into lines and hands each parsed
 * mapping to a visitor until the visitor returns false. The two searches are captureless lambdas
 * over that walk, with their state passed through the context pointer. Both rely on the kernel
 * listing mappings in ascending address order to stop early.
 */
#include "platform/crash/maps_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::crash {

namespace {

// Parses "start-end perms ..." from the start of a line; the rest of the line is not needed.
bool ParseLine(const char* p, const char* end, Mapping* out) {
  // Reads hex digits from the shared cursor `p` and leaves it on the first other character; false
  // when there was no digit.
  auto hex = [&](uint64_t* value) {
    const char* first = p;
    uint64_t v = 0;
    for (; p < end; ++p) {
      const char c = *p;
      if (c >= '0' && c <= '9')
        v = v * 16 + static_cast<uint64_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v = v * 16 + static_cast<uint64_t>(c - 'a' + 10);
      else
        break;
    }
    *value = v;
    return p > first;
  };
  // The end check must come before `*p++`, because the line buffer has no terminator.
  if (!hex(&out->start) || p >= end || *p++ != '-') return false;
  if (!hex(&out->end) || p >= end || *p++ != ' ') return false;
  if (end - p < 3) return false;
  out->readable = p[0] == 'r';
  out->writable = p[1] == 'w';
  out->executable = p[2] == 'x';
  return true;
}

}  // namespace

bool ForEachMapping(MappingVisitor visit, void* context) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Only a line's first 64 bytes matter; a longer line (a long path) is skipped to its end.
  char buf[4096];
  // Enough for what is parsed: two addresses of up to 16 digits, a dash, a space and four
  // permission letters make 38 characters.
  char line[64];
  // Lives outside the read loop, so a line split between two reads is joined again.
  size_t lineLength = 0;
  bool go = true;
  while (go) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && go; ++i) {
      if (buf[i] != '\n') {
        if (lineLength < sizeof line) line[lineLength++] = buf[i];
        continue;
      }
      Mapping mapping;
      if (ParseLine(line, line + lineLength, &mapping)) go = visit(mapping, context);
      lineLength = 0;
    }
  }
  close(fd);
  return true;
}

bool FindMapping(uint64_t address, Mapping* out) {
  struct Search {
    uint64_t address;
    Mapping* out;
    bool found;
  } search{address, out, false};
  ForEachMapping(
      [](const Mapping& m, void* c) {
        auto* s = static_cast<Search*>(c);
        // The end is exclusive: an address equal to `end` belongs to the next mapping, if one
        // starts there.
        if (s->address >= m.start && s->address < m.end) {
          *s->out = m;
          s->found = true;
          return false;
        }
        // Once a mapping starts past the address, no later one can hold it.
        return m.start <= s->address;
      },
      &search);
  return search.found;
}

bool FindMappingAbove(uint64_t address, uint64_t distance, Mapping* out) {
  struct Search {
    uint64_t address;
    uint64_t distance;
    Mapping* out;
    bool found;
  } search{address, distance, out, false};
  ForEachMapping(
      [](const Mapping& m, void* c) {
        auto* s = static_cast<Search*>(c);
        // The first mapping that starts above the address settles the search either way. With
        // address 0x5000 and distance 0x1000, a start at 0x6000 is found and one at 0x7000 is not.
        if (m.start <= s->address) return true;
        if (m.start - s->address <= s->distance) {
          *s->out = m;
          s->found = true;
        }
        return false;
      },
      &search);
  return search.found;
}

}  // namespace platform::crash
