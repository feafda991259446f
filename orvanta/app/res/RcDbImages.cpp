// The store's pictures: resource bytes decoded through GDI+ into bitmaps of a requested size.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/res/RcDbManager.h"
#include "platform/gfx/gdiplus.h"
#include "platform/skin/skyloom.h"
#include "platform/win/win32.h"

namespace {

// Turns stored bytes into pictures: GetBitmap decodes a still one through GDI+ and scales it if
// asked, and LoadImageObj hands the bytes to an animated image object. Both pick by the name's
// extension, put in upper case so that "a.png" and "A.PNG" are treated alike, and refuse other
// types before reading the store.
std::string UpperExtension(const std::string& name) {
  std::string ext = GetPathExtension(name);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(toupper(c)); });
  return ext;
}

// A memory block and a stream over it that leaves the block to us, as GDI+ reads picture bytes.
class PictureStream {
 public:
  PictureStream(const uint8_t* bytes, uint32_t length) : m_block(GlobalAlloc(GMEM_FIXED, length)) {
    if (!m_block) return;
    memcpy(GlobalLock(m_block), bytes, length);
    GlobalUnlock(m_block);
    if (CreateStreamOnHGlobal(m_block, FALSE, &m_stream) != S_OK) m_stream = nullptr;
  }
  ~PictureStream() {
    // The stream goes first, since it still refers to the block freed after it.
    if (m_stream) m_stream->Release();
    if (m_block) GlobalFree(m_block);
  }
  PictureStream(const PictureStream&) = delete;
  PictureStream& operator=(const PictureStream&) = delete;
  IStream* get() const { return m_stream; }

 private:
  HGLOBAL m_block;
  IStream* m_stream = nullptr;
};

}  // namespace

// The caller owns the bitmap and must delete it. On failure *bitmap is left untouched.
bool CRcDbManager::GetBitmap(HBITMAP* bitmap, int width, int height, const std::string& name) {
  if (!bitmap) return false;
  const std::string ext = UpperExtension(name);
  if (ext != "PNG" && ext != "BMP" && ext != "JPG") return false;
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  if (!GetFileData(&bytes, &length, name)) return false;
  // The length from the store is used, not bytes.size(), because the store puts a 0 after the
  // bytes. The stream is declared outside the block that holds the decoded picture, as GDI+ needs
  // it for as long as that picture lives.
  PictureStream stream(bytes.data(), length);
  // This value stands when no stream could be made, so that case reaches the log below as a
  // failure too.
  Gdiplus::Status status = Gdiplus::OutOfMemory;
  HBITMAP made = nullptr;
  if (stream.get()) {
    std::unique_ptr<Gdiplus::Bitmap> source(Gdiplus::Bitmap::FromStream(stream.get()));
    status = source ? source->GetLastStatus() : Gdiplus::OutOfMemory;
    if (status == Gdiplus::Ok) {
      const int naturalWidth = static_cast<int>(source->GetWidth());
      const int naturalHeight = static_cast<int>(source->GetHeight());
      // One zero is enough to get the natural size: 0 by 40 asked of a 100 by 80 picture gives 100
      // by 80.
      if ((width == naturalWidth && height == naturalHeight) || width == 0 || height == 0) {
        status = source->ReleaseHBITMAP(&made);  // the decoded pixels become the bitmap's
      } else {
        Gdiplus::Bitmap scaled(width, height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&scaled);
        // The whole picture is stretched to the requested size without keeping its proportions.
        graphics.DrawImage(source.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, naturalWidth,
                           naturalHeight, Gdiplus::UnitPixel);
        status = scaled.GetHBITMAP(Gdiplus::Color(0), &made);
      }
    }
  }
  if (status != Gdiplus::Ok || !made) {
    WriteLog("Failed to get rcfile(%s) HBITMAP ,bmpError:%d, sysError:%d\n", name.c_str(),
             static_cast<int>(status), static_cast<int>(GetLastError()));
    return false;
  }
  *bitmap = made;
  return true;
}

bool CRcDbManager::LoadImageObj(IVQAnimatedImage* image, int a, int b, int c, int d, int e,
                                const std::string& name) {
  if (!image) return false;
  const std::string ext = UpperExtension(name);
  if (ext != "GIF" && ext != "PNG") return false;
  std::vector<uint8_t> bytes;
  uint32_t length = 0;
  if (!GetFileData(&bytes, &length, name)) return false;
  // The five numbers pass through unchanged, and any nonzero answer from the image object counts
  // as success.
  return image->LoadFromMemory(bytes.data(), length, a, b, c, d, e) != 0;
}
