// Preloaded into Orvanta by bench/flood_bench.sh (LD_PRELOAD): notes when a flood line is first drawn.
// It wraps Pango's drawing calls, which every text of the room goes through (the rich edits, the
// overlays' text), and looks in the drawn text for the stamps channel-sim's flood writes,
// "F<seq>T<send ms>". The first time a stamp is drawn it appends "shown <seq> <send ms> <now ms>"
// (CLOCK_MONOTONIC, the clock of the stamp) to the file $FLOOD_PROBE_OUT. Texts without a stamp
// cost a scan of their bytes; the program is otherwise untouched.
#include <dlfcn.h>
#include <pango/pangocairo.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

std::mutex g_mu;
std::vector<bool> g_seen;
FILE* g_out = nullptr;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool Digits(const char*& p, uint64_t* value) {
  const char* start = p;
  uint64_t v = 0;
  while (*p >= '0' && *p <= '9' && p - start < 18) v = v * 10 + static_cast<uint64_t>(*p++ - '0');
  *value = v;
  return p > start;
}

void Note(const char* text) {
  if (!text) return;
  int64_t now = -1;
  for (const char* p = text; *p; ++p) {
    if (*p != 'F') continue;
    const char* q = p + 1;
    uint64_t seq = 0, sent = 0;
    if (!Digits(q, &seq) || *q != 'T') continue;
    ++q;
    if (!Digits(q, &sent) || seq == 0 || seq > 100000000) continue;
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_seen.size() <= seq) g_seen.resize(seq * 2 + 1024);
    if (g_seen[seq]) continue;
    g_seen[seq] = true;
    if (!g_out) {
      const char* path = getenv("FLOOD_PROBE_OUT");
      if (!path || !(g_out = fopen(path, "a"))) return;
    }
    if (now < 0) now = NowMs();
    fprintf(g_out, "shown %llu %llu %lld\n", static_cast<unsigned long long>(seq),
            static_cast<unsigned long long>(sent), static_cast<long long>(now));
    fflush(g_out);  // the program may be killed at the end of a run
  }
}

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void pango_cairo_show_layout(cairo_t* cr, PangoLayout* layout) {
  static const auto real = Real<void (*)(cairo_t*, PangoLayout*)>("pango_cairo_show_layout");
  real(cr, layout);
  Note(pango_layout_get_text(layout));
}

void pango_cairo_show_layout_line(cairo_t* cr, PangoLayoutLine* line) {
  static const auto real = Real<void (*)(cairo_t*, PangoLayoutLine*)>("pango_cairo_show_layout_line");
  real(cr, line);
  if (line && line->layout) Note(pango_layout_get_text(line->layout));
}

}  // extern "C"
