// Resources of an opened skin: named images (101), text styles (102), image lists (136) and
// pop-up menus (90018), the forms of the form file, and the animated-image factory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/skin/skl_frame_decoder.h"
#include "platform/skin/skl_image.h"
#include "platform/skin/skl_paint.h"

class CSkyloomCom;
class CSkinObjResBaseCom;
class CSKLControlFactoryCom;

namespace skl {
struct FormFile;
struct ResourceFile;
struct ObjectDef;
}  // namespace skl

// A resource object of the skin.
class CSKLObjCom {
 public:
  CSKLObjCom(int type, std::u16string name) : type_(type), name_(std::move(name)) {}
  virtual ~CSKLObjCom() = default;
  CSKLObjCom(const CSKLObjCom&) = delete;
  CSKLObjCom& operator=(const CSKLObjCom&) = delete;
  int GetType() const { return type_; }
  LPCWSTR GetName() const { return name_.c_str(); }

 private:
  int type_;
  std::u16string name_;
};

// A named picture: one frame, or a horizontal strip of equal frames; margins keep the corners
// unstretched when it fills a larger rectangle. The size comes from the file's header when the skin
// opens; the pixels are decoded the first time they are drawn or asked for, then kept. Like the
// rest of the skin it is used on the UI thread only.
class CSKLImageCom : public CSKLObjCom {
 public:
  // `size` is the whole strip's, as the file's header gives it.
  CSKLImageCom(std::u16string name, std::string path, SIZE size, int frames, skl::NineGrid grid);
  int GetWidth() const;  // of one frame
  int GetHeight() const;
  int GetFrameCount() const { return frames_; }
  // The whole strip; null (logged once) when the file no longer decodes to the size it promised.
  const skl::PixmapPtr& pixmap() const;
  const skl::NineGrid& grid() const { return grid_; }
  // Draws frame `frame` filling `dst`; nothing when the pixels do not decode.
  void Draw(skl::Painter& painter, const RECT& dst, int frame = 0, double alpha = 1.0) const;

 private:
  std::string path_;
  SIZE size_;
  int frames_;
  skl::NineGrid grid_;
  mutable skl::PixmapPtr pixmap_;
  mutable bool decoded_ = false;  // tried, whether or not it worked
};

// A text style: face, pixel size, colour, weight and alignment.
class CSKLTextStyleCom : public CSKLObjCom {
 public:
  CSKLTextStyleCom(std::u16string name, skl::TextFormat format)
      : CSKLObjCom(102, std::move(name)), format_(format) {}
  const skl::TextFormat& format() const { return format_; }

 private:
  skl::TextFormat format_;
};

// A list of equally treated bitmaps (frames of an animation, for example).
class CSKLImageListCom : public CSKLObjCom {
 public:
  explicit CSKLImageListCom(std::u16string name);
  ~CSKLImageListCom() override;
  void DeleteImageList();
  // The list keeps a copy of the bitmap's pixels; the caller still owns the bitmap.
  BOOL AddBitmap(HBITMAP bitmap);
  void AddPixmap(skl::PixmapPtr pixmap) {
    if (pixmap) images_.push_back(Entry{std::move(pixmap), nullptr, 0});
  }
  // Frame `frame` of a picture of the same skin, copied the first time it is asked for.
  void AddFrameOf(const CSKLImageCom* image, int frame) {
    if (image) images_.push_back(Entry{nullptr, image, frame});
  }
  // A picture kept encoded (its size read from its header; FALSE when that does not read). An
  // animation's strip holds its bytes only: when a frame is asked for, the next one is decoded on
  // a thread of the list's own, and the pixels of encoded frames other than these two are let go.
  // A picture whose bytes are read as it decodes is taken as it is; its size is known once decoded,
  // and when its bytes do not decode the frame draws nothing.
  BOOL AddEncoded(skl::EncodedPicture picture);
  // Starts decoding encoded frame `index` on the list's thread, for a strip about to be shown.
  void DecodeAhead(int index) const;
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  SIZE GetImageSize(int index) const;
  // Null for an index out of range or a frame whose picture does not decode.
  const skl::PixmapPtr* Get(int index) const;
  BOOL Draw(int index, HDC hdc, int x, int y) const;
  // For tests: encoded frames decoded on the calling thread rather than ahead, and frames whose
  // pixels are held or being decoded.
  int DecodedInPlace() const { return decodedInPlace_; }
  int FramesHeld() const;

 private:
  struct Entry {
    skl::PixmapPtr pixels;
    const CSKLImageCom* source;  // owned by the skin, as the list is
    int frame;
    skl::EncodedPicture encoded{};
    SIZE size{};
    skl::FrameDecoder::JobPtr job{};
  };
  void DecodeAround(int index) const;
  static bool Encoded(const Entry& e) { return e.encoded.data || e.encoded.read; }
  mutable std::vector<Entry> images_;
  mutable std::unique_ptr<skl::FrameDecoder> decoder_;
  mutable int decodedInPlace_ = 0;
};

// An animated picture (GIF frames, or a still picture as one frame), made by the image-effect
// object. Released with Release().
class IVQAnimatedImage {
 public:
  virtual void Release() = 0;
  // The five numbers are taken as given by the programs and have no effect on decoding.
  virtual BOOL LoadFromMemory(const BYTE* bytes, DWORD length, int a, int b, int c, int d, int e) = 0;
  // The picture of resource `id` of `type` ("PNG", "GIF") in an image module; the four numbers
  // are taken as given. False when the module lacks it or it does not decode.
  virtual BOOL LoadFromResource(HMODULE module, UINT id, LPCWSTR type, int a, int b, int c, int d) = 0;
  // Draws frame `frame` (1-based, 0 = the first) into `rect`, stretched, at `alpha` (0-255).
  virtual BOOL DrawFrame(UINT frame, HDC hdc, const RECT* rect, int alpha = 255) = 0;
  virtual UINT GetFrameCount() = 0;
  virtual UINT GetFrameDelay(UINT frame) = 0;
  virtual SIZE GetSize() = 0;

 protected:
  virtual ~IVQAnimatedImage() = default;
};

class IVQImageEffect {
 public:
  virtual IVQAnimatedImage* CreateAnimatedImage() = 0;

 protected:
  virtual ~IVQImageEffect() = default;
};

// An opened skin.
class CSKLRes {
 public:
  CSKLRes(std::unique_ptr<skl::FormFile> forms, std::unique_ptr<skl::ResourceFile> resources,
          std::string baseDir);
  ~CSKLRes();
  CSKLRes(const CSKLRes&) = delete;
  CSKLRes& operator=(const CSKLRes&) = delete;

  BOOL GetSklVersion(LPWSTR buffer, int size);
  BOOL GetSknVersion(LPWSTR buffer, int size);

  // Creates the form `name` and binds it to `hwnd` (sizing the window to the form); a null
  // window gives a form that draws only through DrawCurrentLayerEx. Null for an unknown name.
  CSkyloomCom* CreateSkyloom(LPCWSTR name, HWND hwnd);
  // Destroys a form made without a window (a bound form goes with its window).
  void DestroySkyloom(CSkyloomCom* form);

  // A resource by type and name, or null. Type 90018 gives the pop-up menu of that name.
  CSKLObjCom* GetResObject(int type, LPCWSTR name);
  // Adds an empty resource (type 136, an image list) under a new name; null when the name exists
  // or the type cannot be added.
  CSKLObjCom* AddResObject(int type, LPCWSTR name);
  IVQImageEffect* GetVqImageDll();

  // Library internals.
  CSKLImageCom* Image(std::u16string_view name);
  CSKLTextStyleCom* TextStyle(std::u16string_view name);
  std::unique_ptr<CSkinObjResBaseCom> Instantiate(const skl::ObjectDef& def);

 private:
  void LoadResources();

  std::unique_ptr<skl::FormFile> forms_;
  std::unique_ptr<skl::ResourceFile> resources_;
  std::string baseDir_;
  std::vector<std::unique_ptr<CSKLObjCom>> objects_;
  std::vector<std::unique_ptr<CSkyloomCom>> windowless_;
};
