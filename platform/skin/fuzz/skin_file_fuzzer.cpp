// Skin files as a hostile peer could write them: the input is a form file, a NUL byte and a
// resource file (without a NUL, both are the input). Every form of a skin that opens is built and
// drawn into a small bitmap and taken down again, and every frame of its image lists is made. The
// resource file may name "a.png", a real picture beside it.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/gfx/gdi.h"
#include "platform/skin/skl_log.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/skin/skyloom.h"

namespace {

int Quiet(const char*, ...) {
  return 0;
}

struct Folder {
  Folder() {
    char name[] = "/tmp/skin-fuzz-XXXXXX";
    if (!mkdtemp(name)) abort();
    path = name;
    std::ifstream picture(SKIN_FUZZ_PICTURE, std::ios::binary);
    std::ofstream(path + "/a.png", std::ios::binary) << picture.rdbuf();
  }
  ~Folder() {
    for (const char* file : {"/a.png", "/f.skl", "/f.skn"}) unlink((path + file).c_str());
    rmdir(path.c_str());
  }
  std::string path;
};

// A 64 x 64 bitmap selected into a memory device context, for the forms to draw into.
struct Target {
  Target() : dc(CreateCompatibleDC(nullptr)), bitmap(CreateBitmap(64, 64, 1, 32, nullptr)) {
    SelectObject(dc, bitmap);
  }
  HDC dc;
  HBITMAP bitmap;
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  static Target target;
  skl::SetLogFn(Quiet);
  const auto* nul = static_cast<const uint8_t*>(memchr(data, 0, size));
  const size_t sklSize = nul ? static_cast<size_t>(nul - data) : size;
  const uint8_t* skn = nul ? nul + 1 : data;
  const size_t sknSize = nul ? size - sklSize - 1 : size;
  Write(folder.path + "/f.skl", data, sklSize);
  Write(folder.path + "/f.skn", skn, sknSize);

  auto forms = skl::ReadFormFile(folder.path + "/f.skl");
  auto resources = skl::ReadResourceFile(folder.path + "/f.skn");
  if (!forms || !resources) return 0;
  std::vector<std::u16string> names, lists;
  for (const auto& form : forms->forms) names.push_back(form->caption);
  for (const auto& entry : resources->entries)
    if (entry->element == "ImageList") lists.push_back(entry->caption);
  CSKLRes skin(std::move(forms), std::move(resources), folder.path + "/");
  const RECT area{0, 0, 64, 64};
  for (const std::u16string& name : names) {
    CSkyloomCom* form = skin.CreateSkyloom(name.c_str(), nullptr);
    if (!form) continue;
    form->DrawCurrentLayerEx(target.dc, &area, nullptr);
    skin.DestroySkyloom(form);
  }
  for (const std::u16string& name : lists)
    if (auto* list = static_cast<CSKLImageListCom*>(skin.GetResObject(SKL_RES_IMAGELIST, name.c_str())))
      for (int i = 0; i < list->GetImageCount(); ++i) list->Draw(i, target.dc, 0, 0);
  return 0;
}
