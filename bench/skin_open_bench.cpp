// Opening the program's skin as the application does at start-up, beside two anchors measured in
// the same run: reading the skin's files whole (the least any opening costs) and opening it then
// decoding every picture (what opening cost while pictures were decoded at once). The pictures
// decoded by the opening itself are reported as a counter. Run in the program folder:
// cd build/bin && ./bench_skin_open
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_defs.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skl_res.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/win/wstr.h"

namespace {

const char kForms[] = "skin/Orvanta.skl";
const char kResources[] = "skin/Orvanta.skn";
const char kDir[] = "skin/";

std::unique_ptr<CSKLRes> OpenSkin() {
  auto forms = skl::ReadFormFile(kForms);
  auto resources = skl::ReadResourceFile(kResources);
  if (!forms || !resources) return nullptr;
  return std::make_unique<CSKLRes>(std::move(forms), std::move(resources), kDir);
}

// The names of the skin's pictures and image lists, from its resource file.
struct Names {
  std::vector<std::u16string> images, lists;
  std::vector<std::string> files;
};

Names SkinNames() {
  Names names;
  auto resources = skl::ReadResourceFile(kResources);
  if (!resources) return names;
  for (const auto& e : resources->entries) {
    if (e->element == "Image") {
      names.images.push_back(e->caption);
      names.files.push_back(kDir + e->Str("file"));
    } else if (e->element == "ImageList") {
      names.lists.push_back(e->caption);
    }
  }
  return names;
}

void BM_OpenSkin(benchmark::State& state) {
  int decoded = 0;
  for (auto _ : state) {
    const int before = skl::PictureFilesDecoded();
    std::unique_ptr<CSKLRes> skin = OpenSkin();
    if (!skin) state.SkipWithError("no skin: run in the program folder");
    decoded = skl::PictureFilesDecoded() - before;
    benchmark::DoNotOptimize(skin.get());
  }
  state.counters["decoded"] = decoded;
}
BENCHMARK(BM_OpenSkin)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the opening with every picture and list frame decoded at once.
void BM_OpenSkinDecodingEverything(benchmark::State& state) {
  const Names names = SkinNames();
  int decoded = 0;
  for (auto _ : state) {
    const int before = skl::PictureFilesDecoded();
    std::unique_ptr<CSKLRes> skin = OpenSkin();
    if (!skin) {
      state.SkipWithError("no skin: run in the program folder");
      break;
    }
    for (const std::u16string& name : names.images)
      if (CSKLImageCom* image = skin->Image(name)) benchmark::DoNotOptimize(image->pixmap().get());
    for (const std::u16string& name : names.lists)
      if (auto* list = static_cast<CSKLImageListCom*>(skin->GetResObject(SKL_RES_IMAGELIST, name.c_str())))
        for (int i = 0; i < list->GetImageCount(); ++i) benchmark::DoNotOptimize(list->Get(i));
    decoded = skl::PictureFilesDecoded() - before;
  }
  state.counters["decoded"] = decoded;
}
BENCHMARK(BM_OpenSkinDecodingEverything)->Unit(benchmark::kMillisecond)->UseRealTime();

// Anchor: the two skin files and every picture file read whole into memory.
void BM_ReadSkinFiles(benchmark::State& state) {
  std::vector<std::string> files = SkinNames().files;
  files.push_back(kForms);
  files.push_back(kResources);
  for (auto _ : state) {
    std::vector<std::vector<char>> contents;
    for (const std::string& file : files) {
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;  // a picture the skin names but lacks
      const off_t size = ::lseek(fd, 0, SEEK_END);
      contents.emplace_back(static_cast<size_t>(size));
      if (::pread(fd, contents.back().data(), contents.back().size(), 0) != size)
        state.SkipWithError("short read");
      ::close(fd);
    }
    benchmark::DoNotOptimize(contents.data());
  }
}
BENCHMARK(BM_ReadSkinFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
