/*
 * Turns the entries of an opened skin into named resource objects, and its form definitions into
 * trees of controls. Pixels come late: loading reads only image headers, a strip is decoded when
 * first drawn, and an image list copies or decodes a frame when asked for it. Encoded list frames
 * keep a moving window of the current frame and the next one, the latter decoded on a thread of
 * the list. CSKLRes owns the resources and the forms without a window, and hands out raw pointers
 * to them.
 */
#include "platform/skin/skl_res.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/gfx/canvas.h"
#include "platform/gfx/image_decoder.h"
#include "platform/skin/skl_form.h"
#include "platform/skin/skl_host.h"
#include "platform/skin/skl_log.h"
#include "platform/skin/skl_menu.h"
#include "platform/skin/skl_skinfile.h"
#include "platform/skin/skyloom.h"
#include "platform/win/resources.h"
#include "platform/win/wstr.h"

namespace {

// The budget for one image list: 16,777,216 pixels, which is 64 MB at four bytes a pixel.
constexpr int64_t kMaxListPixels = 16LL * 1024 * 1024;
constexpr int64_t kMinFramePixels = 32 * 32;

// Text that does not fit is cut and still counts as success: "1.2.3" in a buffer of 4 gives "1.2"
// and the terminator.
bool CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return false;
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy(text.begin(), text.begin() + n, buffer);
  buffer[n] = 0;
  return true;
}

// An unknown alignment word falls back like a missing one: to left across, and to centre down.
skl::TextFormat TextFormatOf(const skl::ObjectDef& e) {
  skl::TextFormat f;
  if (e.Has("face")) f.face = e.Text("face");
  f.pixelSize = e.Int("size", 12);
  f.color = e.Color("color", 0xFF000000);
  f.bold = e.Bool("bold");
  f.italic = e.Bool("italic");
  f.underline = e.Bool("underline");
  const std::string a = e.Str("align", "left"), v = e.Str("valign", "center");
  f.halign = a == "center" ? skl::HAlign::kCenter : a == "right" ? skl::HAlign::kRight : skl::HAlign::kLeft;
  f.valign = v == "top" ? skl::VAlign::kTop : v == "bottom" ? skl::VAlign::kBottom : skl::VAlign::kCenter;
  f.wrap = e.Bool("wrap");
  f.ellipsis = e.Bool("ellipsis", true);
  return f;
}

// The animated picture of the image-effect object.
class AnimatedImage final : public IVQAnimatedImage {
 public:
  void Release() override { delete this; }  // made with new by CreateAnimatedImage
  BOOL LoadFromMemory(const BYTE* bytes, DWORD length, int, int, int, int, int) override {
    skl::Decoded d = skl::DecodePicture(bytes, length);
    // A failed load returns before the assignment, so the picture loaded earlier stays.
    if (d.frames.empty()) return FALSE;
    picture_ = std::move(d);
    return TRUE;
  }
  BOOL LoadFromResource(HMODULE module, UINT id, LPCWSTR type, int a, int b, int c, int d) override {
    if (!module || !type) return FALSE;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return FALSE;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL data = LoadResource(module, found);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes || size == 0) return FALSE;
    return LoadFromMemory(static_cast<const BYTE*>(bytes), size, a, b, c, d, 0);
  }
  BOOL DrawFrame(UINT frame, HDC hdc, const RECT* rect, int alpha) override {
    if (picture_.frames.empty() || !hdc || !rect) return FALSE;
    // Frame numbers start at 1 and wrap round, and 0 means the first: with 3 frames, 0, 1 and 4
    // all give index 0.
    const size_t index = frame == 0 ? 0 : (frame - 1) % picture_.frames.size();
    platform::gfx::Canvas canvas(hdc);
    if (!canvas.valid()) return FALSE;
    // A valid canvas with nothing to draw on counts as success, not as an error.
    if (!canvas.drawable()) return TRUE;
    skl::Painter(canvas.cr()).Picture(*picture_.frames[index], *rect, std::clamp(alpha, 0, 255) / 255.0);
    canvas.Touch(*rect);
    return TRUE;
  }
  UINT GetFrameCount() override { return static_cast<UINT>(picture_.frames.size()); }
  UINT GetFrameDelay(UINT frame) override {
    if (picture_.delaysMs.empty()) return 0;
    // The same numbering as in DrawFrame, but wrapped by the number of delays.
    return picture_.delaysMs[(frame == 0 ? 0 : frame - 1) % picture_.delaysMs.size()];
  }
  SIZE GetSize() override {
    if (picture_.frames.empty()) return SIZE{0, 0};
    return SIZE{picture_.frames[0]->width(), picture_.frames[0]->height()};
  }

 private:
  // Private, so that an object can end only through Release, which deletes it.
  ~AnimatedImage() override = default;
  skl::Decoded picture_;
};

class ImageEffect final : public IVQImageEffect {
 public:
  // The caller owns the result and ends it with Release.
  IVQAnimatedImage* CreateAnimatedImage() override { return new AnimatedImage(); }
};

}  // namespace

// The frame count is limited to the strip's width in pixels: 5 frames in a strip 3 wide become 3.
// The inner max keeps the clamp's range valid for a width of 0. GetWidth divides by this count, so
// it must never be 0.
CSKLImageCom::CSKLImageCom(std::u16string name, std::string path, SIZE size, int frames, skl::NineGrid grid)
    : CSKLObjCom(101, std::move(name)), path_(std::move(path)), size_(size), frames_(1), grid_(grid) {
  // Each frame is at least a pixel wide.
  frames_ = std::clamp(frames, 1, std::max(1, static_cast<int>(size_.cx)));
}

int CSKLImageCom::GetWidth() const {
  // Whole division: a strip 100 wide with 3 frames gives 33 each, and the last column belongs to
  // no frame.
  return size_.cx / frames_;
}
int CSKLImageCom::GetHeight() const {
  return size_.cy;
}

const skl::PixmapPtr& CSKLImageCom::pixmap() const {
  if (decoded_) return pixmap_;
  // Set before the attempt, so a file that fails is read and logged once and the null result is
  // kept.
  decoded_ = true;
  skl::Decoded d = skl::DecodePictureFile(path_);
  const std::string name = platform::Utf16ToUtf8(GetName());
  if (d.frames.empty()) {
    skl::Log("image %s: cannot read \"%s\"; it draws nothing", name.c_str(), path_.c_str());
  } else if (d.frames[0]->width() != size_.cx || d.frames[0]->height() != size_.cy) {
    // The file changed since the skin opened; the layout keeps the size it was given.
    skl::Log("image %s: \"%s\" is %dx%d where its header said %dx%d; it draws nothing", name.c_str(),
             path_.c_str(), d.frames[0]->width(), d.frames[0]->height(), static_cast<int>(size_.cx),
             static_cast<int>(size_.cy));
  } else {
    pixmap_ = std::move(d.frames[0]);
  }
  return pixmap_;
}

void CSKLImageCom::Draw(skl::Painter& painter, const RECT& dst, int frame, double alpha) const {
  const skl::PixmapPtr& pixels = pixmap();
  if (!pixels) return;
  const int w = GetWidth();
  // The remainder of a negative number is negative in C++, hence the second step: with 4 frames,
  // -1 gives 3 and 5 gives 1. Frame 2 of width 20 is then columns 40 up to 60.
  const int f = ((frame % frames_) + frames_) % frames_;
  painter.Picture(*pixels, RECT{f * w, 0, (f + 1) * w, GetHeight()}, dst, alpha, &grid_);
}

namespace {

// One frame of a picture in a bitmap of its own; null when the picture does not decode.
skl::PixmapPtr CopyOfFrame(const CSKLImageCom& image, int frame) {
  // Asking for the pixels decodes the strip if that has not happened yet, so a bad file ends here
  // before a bitmap is made.
  if (!image.pixmap()) return nullptr;
  const int w = image.GetWidth(), h = image.GetHeight();
  skl::PixmapPtr copy = platform::gfx::Pixmap::Create(w, h);
  if (!copy) return nullptr;
  {
    // The inner block destroys the context before the copy is flushed and handed out.
    std::unique_ptr<cairo_t, platform::gfx::CairoDeleter> cr(cairo_create(copy->surface()));
    skl::Painter p(cr.get());
    image.Draw(p, RECT{0, 0, w, h}, frame);
  }
  copy->Flush();
  return copy;
}

}  // namespace

CSKLImageListCom::CSKLImageListCom(std::u16string name) : CSKLObjCom(136, std::move(name)) {}

CSKLImageListCom::~CSKLImageListCom() {
  DeleteImageList();
}

// Jobs are cancelled while the entries that hold them still exist. The list can be filled again
// afterwards, as DecodeAhead makes a new decoder when it needs one.
void CSKLImageListCom::DeleteImageList() {
  if (decoder_)
    for (Entry& e : images_) decoder_->Cancel(e.job);
  images_.clear();
  // The thread ends with the picture in hand: nothing reads a frame's source once the list is empty.
  decoder_.reset();
}

BOOL CSKLImageListCom::AddBitmap(HBITMAP bitmap) {
  skl::PixmapPtr p = skl::CopyOfBitmap(bitmap);
  if (!p) return FALSE;
  images_.push_back(Entry{std::move(p), nullptr, 0});
  return TRUE;
}

BOOL CSKLImageListCom::AddEncoded(skl::EncodedPicture picture) {
  // Without bytes in memory there must be a reader. Such a frame reports a size of 0 by 0 until
  // DecodeAround has decoded it once.
  if (!picture.data) {
    if (!picture.read) return FALSE;
    images_.push_back(Entry{nullptr, nullptr, 0, std::move(picture)});
    return TRUE;
  }
  const std::optional<platform::gfx::ImageSize> size =
      platform::gfx::ReadImageSize(picture.data, picture.size, "image list frame");
  // Reading the header faulted in the pages around it; the frame's decode reads them again.
  if (picture.mapped) platform::GiveBackResourcePages(picture.data, picture.size);
  // Tested only after the pages are given back, so that this happens for a rejected picture too.
  if (!size) return FALSE;
  images_.push_back(Entry{nullptr, nullptr, 0, std::move(picture), SIZE{size->width, size->height}});
  return TRUE;
}

SIZE CSKLImageListCom::GetImageSize(int index) const {
  if (index < 0 || index >= GetImageCount()) return SIZE{0, 0};
  const Entry& e = images_[index];
  if (Encoded(e)) return e.size;
  // A frame not copied yet has its picture's size, known without decoding.
  if (!e.pixels) return e.source ? SIZE{e.source->GetWidth(), e.source->GetHeight()} : SIZE{0, 0};
  return SIZE{e.pixels->width(), e.pixels->height()};
}

// Const to callers, yet it fills the caches. The pointer leads into the list's own entry: adding
// or deleting frames can invalidate it, and for an encoded frame a later Get of another index may
// empty the pixmap it points to. Copy the PixmapPtr to hold on to the pixels.
const skl::PixmapPtr* CSKLImageListCom::Get(int index) const {
  if (index < 0 || index >= GetImageCount()) return nullptr;
  Entry& e = images_[index];
  if (!e.pixels && e.source) e.pixels = CopyOfFrame(*e.source, e.frame);
  // Runs even when the pixels are already there, because it also queues the next frame and lets
  // the others go.
  if (Encoded(e)) DecodeAround(index);
  return e.pixels ? &e.pixels : nullptr;
}

void CSKLImageListCom::DecodeAhead(int index) const {
  if (index < 0 || index >= GetImageCount()) return;
  Entry& e = images_[index];
  if (!Encoded(e) || e.pixels || e.job) return;
  // Made on first need, so a list without encoded frames never has a decoder.
  if (!decoder_) decoder_ = std::make_unique<skl::FrameDecoder>();
  e.job = decoder_->Queue(e.encoded);
}

// Copied frames and added bitmaps count here as well as encoded ones.
int CSKLImageListCom::FramesHeld() const {
  return static_cast<int>(
      std::count_if(images_.begin(), images_.end(), [](const Entry& e) { return e.pixels || e.job; }));
}

// Expects an index in range whose entry is encoded. The next frame wraps round: in a list of 4
// encoded frames, asking for 3 keeps 3, queues 0 and drops 1 and 2. In a list of one, the next
// frame is the frame itself and the loop passes over it.
void CSKLImageListCom::DecodeAround(int index) const {
  const int count = GetImageCount();
  const int next = (index + 1) % count;
  Entry& e = images_[index];
  // A frame queued earlier is taken from the decoder; otherwise it is decoded here, on the calling
  // thread. If the job gave no pixels it is forgotten all the same, so the next Get tries again in
  // place.
  if (!e.pixels && e.job) {
    e.pixels = decoder_->Take(e.job);
    e.job.reset();
  } else if (!e.pixels) {
    e.pixels = skl::FrameDecoder::Decode(e.encoded);
    ++decodedInPlace_;
  }
  // The size outlives the pixels, so GetImageSize still answers after the frame has been let go.
  if (e.pixels) e.size = SIZE{e.pixels->width(), e.pixels->height()};
  for (int i = 0; i < count; ++i) {
    Entry& other = images_[i];
    if (i == index || !Encoded(other)) continue;
    if (i == next) {
      // Does nothing when that frame already has its pixels or a job, so repeated calls do not
      // queue it twice.
      DecodeAhead(i);
      continue;
    }
    // Cancelled before the reset, while the entry still has the job to name to the decoder.
    if (decoder_) decoder_->Cancel(other.job);
    other.job.reset();
    other.pixels.reset();
  }
}

BOOL CSKLImageListCom::Draw(int index, HDC hdc, int x, int y) const {
  // Fetched before the canvas is looked at, so the decoding window moves on even when there is
  // nothing to draw on.
  const skl::PixmapPtr* p = Get(index);
  if (!p) return FALSE;
  platform::gfx::Canvas canvas(hdc);
  if (!canvas.valid()) return FALSE;
  if (!canvas.drawable()) return TRUE;
  const RECT dst{x, y, x + (*p)->width(), y + (*p)->height()};
  skl::Painter(canvas.cr()).Picture(**p, dst);
  canvas.Touch(dst);
  return TRUE;
}

CSKLRes::CSKLRes(std::unique_ptr<skl::FormFile> forms, std::unique_ptr<skl::ResourceFile> resources,
                 std::string baseDir)
    : forms_(std::move(forms)), resources_(std::move(resources)), baseDir_(std::move(baseDir)) {
  // Must come after the members are set, as it reads both the resource entries and the base
  // directory.
  LoadResources();
}

// Defined here because the header only forward-declares the form and file types, and unique_ptr
// needs them complete to delete them. The windowless forms are declared last and so go first,
// while the resources still exist.
CSKLRes::~CSKLRes() = default;

// Entries are handled in file order, and an image list looks its pictures up by name among the
// objects made so far, so an image must stand before the lists that use it. Elements of other
// names are passed over.
void CSKLRes::LoadResources() {
  for (const auto& e : resources_->entries) {
    if (e->element == "Image") {
      // Only the header is read now; the pixels wait until the picture is first drawn.
      const std::string path = baseDir_ + e->Str("file");
      const std::optional<platform::gfx::ImageSize> size = platform::gfx::ReadImageFileSize(path);
      if (!size) {
        skl::Log("image %s: cannot read \"%s\"; it is left out", platform::Utf16ToUtf8(e->caption).c_str(),
                 path.c_str());
        continue;
      }
      std::vector<int> m = e->Ints("margins");
      skl::NineGrid grid;
      // Margins count only when there are exactly four: left, top, right, bottom. Otherwise the
      // grid stays zero and the picture is stretched as one piece.
      if (m.size() == 4) grid = skl::NineGrid{m[0], m[1], m[2], m[3]};
      const int frames = e->Int("frames", 1), width = size->width;
      // This only reports; the count goes on unchanged and CSKLImageCom's constructor limits it.
      if (frames < 1 || frames > width)
        skl::Log("image %s: %d frames in a picture %d pixels wide; %d taken",
                 platform::Utf16ToUtf8(e->caption).c_str(), frames, width, std::clamp(frames, 1, width));
      objects_.push_back(
          std::make_unique<CSKLImageCom>(e->caption, path, SIZE{size->width, size->height}, frames, grid));
    } else if (e->element == "TextStyle") {
      objects_.push_back(std::make_unique<CSKLTextStyleCom>(e->caption, TextFormatOf(*e)));
    } else if (e->element == "ImageList") {
      auto list = std::make_unique<CSKLImageListCom>(e->caption);
      // A list copies its pictures' frames (when first asked for them): a short list naming a big
      // picture many times would ask for gigabytes. A frame counts as at least kMinFramePixels, for what a
      // bitmap costs.
      int64_t pixels = 0;
      for (const std::string& name : [&] {
             std::vector<std::string> names;
             std::string all = e->Str("images"), cur;
             // The added comma makes the last name end like the others. Spaces are dropped even
             // inside a name, and empty names are skipped: "a, b c," gives "a" and "bc".
             for (char c : all + ",") {
               if (c == ',') {
                 if (!cur.empty()) names.push_back(cur);
                 cur.clear();
               } else if (c != ' ') {
                 cur += c;
               }
             }
             return names;
           }()) {
        if (CSKLImageCom* img = Image(platform::Utf8ToUtf16(name))) {
          // Widened to 64 bits before multiplying, so large pictures cannot overflow. Four frames
          // of 16 by 16 count as 4 x 1024 = 4096 pixels, not 1024.
          const int64_t cost =
              std::max<int64_t>(int64_t{img->GetWidth()} * img->GetHeight(), kMinFramePixels) *
              img->GetFrameCount();
          // A picture goes in with all its frames or not at all; those added before it stay.
          if (pixels + cost > kMaxListPixels) {
            skl::Log("image list %s: more than %lld pixels; \"%s\" and the rest are left out",
                     platform::Utf16ToUtf8(e->caption).c_str(), static_cast<long long>(kMaxListPixels),
                     name.c_str());
            break;
          }
          pixels += cost;
          // Each entry keeps a plain pointer to the image. It stays good as objects_ grows,
          // because the vector moves only the unique_ptrs, not the objects.
          for (int f = 0; f < img->GetFrameCount(); ++f) list->AddFrameOf(img, f);
        } else {
          skl::Log("image list %s: no image \"%s\"", platform::Utf16ToUtf8(e->caption).c_str(), name.c_str());
        }
      }
      objects_.push_back(std::move(list));
    } else if (e->element == "Menu") {
      auto menu = std::make_unique<CSKLPopupMenuCom>(e->caption);
      for (const auto& item : e->children) {
        if (item->element == "Separator") menu->AddItem(0, u"");
        if (item->element == "Item") menu->AddItem(static_cast<UINT>(item->Int("id")), item->Text("text"));
      }
      objects_.push_back(std::move(menu));
    }
  }
}

BOOL CSKLRes::GetSklVersion(LPWSTR buffer, int size) {
  return CopyOut(forms_->version, buffer, size) ? TRUE : FALSE;
}
BOOL CSKLRes::GetSknVersion(LPWSTR buffer, int size) {
  return CopyOut(resources_->version, buffer, size) ? TRUE : FALSE;
}

// Type and name must both match, so one name may serve several types. The comparison is exact, and
// of duplicates the first one added wins.
CSKLObjCom* CSKLRes::GetResObject(int type, LPCWSTR name) {
  if (!name) return nullptr;
  for (const auto& o : objects_)
    if (o->GetType() == type && std::u16string_view(o->GetName()) == name) return o.get();
  return nullptr;
}

// The skin keeps ownership of the new list; the returned pointer lasts as long as the skin does.
CSKLObjCom* CSKLRes::AddResObject(int type, LPCWSTR name) {
  if (!name || type != SKL_RES_IMAGELIST || GetResObject(type, name)) return nullptr;
  objects_.push_back(std::make_unique<CSKLImageListCom>(name));
  return objects_.back().get();
}

IVQImageEffect* CSKLRes::GetVqImageDll() {
  // One stateless object serves every skin, so callers must not try to delete it.
  static ImageEffect effect;
  return &effect;
}

CSKLImageCom* CSKLRes::Image(std::u16string_view name) {
  // A view need not end in a null character, but GetResObject expects one, hence the copy. The
  // cast relies on this type number being used for CSKLImageCom alone.
  std::u16string n(name);
  return static_cast<CSKLImageCom*>(GetResObject(SKL_RES_IMAGE, n.c_str()));
}

CSKLTextStyleCom* CSKLRes::TextStyle(std::u16string_view name) {
  std::u16string n(name);
  return static_cast<CSKLTextStyleCom*>(GetResObject(SKL_RES_TEXTSTYLE, n.c_str()));
}

// Builds a control and, by recursion, everything below it. Each object loads its own definition
// before its children are appended. When the factory makes nothing for a type, the result is null
// and its children are not visited.
std::unique_ptr<CSkinObjResBaseCom> CSKLRes::Instantiate(const skl::ObjectDef& def) {
  std::unique_ptr<CSkinObjResBaseCom> object = skl::CurrentFactory().CreateControl(def.type);
  if (!object) return nullptr;
  skl::LoadContext ctx{this};
  object->Load(def, ctx);
  for (const auto& child : def.children) {
    if (child->type == 0) continue;  // parts (items, columns, templates) the object read itself
    object->AppendChild(Instantiate(*child));
  }
  return object;
}

CSkyloomCom* CSKLRes::CreateSkyloom(LPCWSTR name, HWND hwnd) {
  if (!name) return nullptr;
  const skl::ObjectDef* def = forms_->Find(name);
  if (!def) {
    skl::Log("no form \"%s\" in the skin", platform::Utf16ToUtf8(name).c_str());
    return nullptr;
  }
  auto form = std::make_unique<CSkyloomCom>();
  skl::LoadContext ctx{this};
  form->Load(*def, ctx);
  // The form takes its designed size at the origin before its children are built and appended.
  form->SetRect(RECT{0, 0, def->Int("width"), def->Int("height")}, nullptr, FALSE);
  for (const auto& child : def->children)
    if (child->type != 0) form->AppendChild(Instantiate(*child));
  // Taken before the move below empties `form`. A bound form passes to its window host, while one
  // without a window stays in windowless_ until DestroySkyloom or the end of the skin.
  CSkyloomCom* raw = form.get();
  if (hwnd) {
    form->Bind(hwnd);
    skl::WindowHost::Adopt(std::move(form));
  } else {
    windowless_.push_back(std::move(form));
  }
  return raw;
}

// Forms are matched by address among those without a window; for any other pointer, a bound form's
// or null, nothing happens.
void CSKLRes::DestroySkyloom(CSkyloomCom* form) {
  auto it =
      std::find_if(windowless_.begin(), windowless_.end(), [form](const auto& f) { return f.get() == form; });
  if (it != windowless_.end()) windowless_.erase(it);
}
