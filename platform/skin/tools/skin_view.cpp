// skin-view: renders one form of a skin to a PNG, for skin authors.
//
//   skin-view <form> <out.png> [--skl file] [--skn file] [--set caption=text]...
//             [--show caption]... [--hide caption]...
//
// Without --skl/--skn, skin/Orvanta.skl and skin/Orvanta.skn of the current folder are used (run
// it in the program folder, as the programs run).
// --set writes a text into the static, button or edit of that caption before rendering; --show and
// --hide change the visibility of the first object of that caption (a layer a program shows later,
// an overlay it hides).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/pixmap.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skyloom.h"
#include "platform/win/wstr.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: skin-view <form> <out.png> [--skl file] [--skn file] [--set caption=text]... "
          "[--show caption]... [--hide caption]...\n");
  return 2;
}

void SetText(CSkinObjResBaseCom* o, const std::u16string& text) {
  switch (o->GetType()) {
    case SKL_TYPE_STATIC:
    case SKL_TYPE_BUTTON:
    case SKL_TYPE_CHECKBOX:
    case SKL_TYPE_RADIOBOX: static_cast<CSKLTextControlCom*>(o)->SetText2(text.c_str()); break;
    case SKL_TYPE_SIMPLEEDIT: static_cast<CSKLSimpleEditCom*>(o)->SetText2(text.c_str()); break;
    case SKL_TYPE_COMBOBOX: static_cast<CSKLComboBoxCom*>(o)->SetText2(text.c_str()); break;
    default: fprintf(stderr, "skin-view: %s takes no text\n", platform::Utf16ToUtf8(o->GetCaption()).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string form = argv[1], out = argv[2];
  std::string skl = "skin/Orvanta.skl", skn = "skin/Orvanta.skn";
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  std::vector<std::pair<std::u16string, bool>> shown;
  for (int i = 3; i < argc; ++i) {
    if (!strcmp(argv[i], "--skl") && i + 1 < argc) {
      skl = argv[++i];
    } else if (!strcmp(argv[i], "--skn") && i + 1 < argc) {
      skn = argv[++i];
    } else if (!strcmp(argv[i], "--set") && i + 1 < argc) {
      const std::string kv = argv[++i];
      const size_t eq = kv.find('=');
      if (eq == std::string::npos) return Usage();
      texts.emplace_back(platform::Utf8ToUtf16(kv.substr(0, eq)), platform::Utf8ToUtf16(kv.substr(eq + 1)));
    } else if ((!strcmp(argv[i], "--show") || !strcmp(argv[i], "--hide")) && i + 1 < argc) {
      const bool show = !strcmp(argv[i], "--show");
      shown.emplace_back(platform::Utf8ToUtf16(argv[++i]), show);
    } else {
      return Usage();
    }
  }
  CSKLRes* res = SKLGetSKLFacade()->OpenSkinW(platform::Utf8ToUtf16(skl).c_str(),
                                              platform::Utf8ToUtf16(skn).c_str(), 0, 0, 0);
  if (!res) {
    fprintf(stderr, "skin-view: cannot open the skin %s / %s\n", skl.c_str(), skn.c_str());
    return 1;
  }
  CSkyloomCom* root = res->CreateSkyloom(platform::Utf8ToUtf16(form).c_str(), nullptr);
  if (!root) {
    fprintf(stderr, "skin-view: no form %s\n", form.c_str());
    return 1;
  }
  for (const auto& [caption, text] : texts) {
    if (CSkinObjResBaseCom* o = root->FindAnyByCaption(caption)) {
      SetText(o, text);
    } else {
      fprintf(stderr, "skin-view: no object %s\n", platform::Utf16ToUtf8(caption).c_str());
    }
  }
  for (const auto& [caption, show] : shown) {
    if (CSkinObjResBaseCom* o = root->FindAnyByCaption(caption)) {
      o->SetVisible2(show ? TRUE : FALSE, FALSE, 0);
    } else {
      fprintf(stderr, "skin-view: no object %s\n", platform::Utf16ToUtf8(caption).c_str());
    }
  }
  skl::PixmapPtr pixels = root->host().Render();
  if (!pixels || !platform::gfx::WritePng(*pixels, out)) {
    fprintf(stderr, "skin-view: cannot write %s\n", out.c_str());
    return 1;
  }
  printf("%s: %dx%d\n", out.c_str(), pixels->width(), pixels->height());
  return 0;
}
