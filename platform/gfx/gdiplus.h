// Our GDI+ stand-in: decoding pictures from files and memory streams (PNG, JPEG, BMP, GIF with
// every frame), 32-bit bitmaps with LockBits and GetHBITMAP, and a Graphics object that draws
// pictures scaled or in parts, clears, and lays out text in rectangles. Objects made by the static
// From* functions belong to the caller, who deletes them.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "platform/gfx/global_memory.h"
#include "platform/win/types.h"

namespace platform::gfx {
// A declaration is enough here because Adopt only names the type in its parameter; code that
// defines or calls Adopt needs the full struct.
struct DecodedImage;
}

// Kept a plain aggregate so that constants such as FrameDimensionTime can be brace-initialised at
// compile time.
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
// Compares all 16 bytes by value, so a caller's own copy of a dimension GUID matches the constant;
// comparing the pointers passed to the frame calls would not.
inline bool operator==(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
         std::equal(a.Data4, a.Data4 + 8, b.Data4);
}

// The frame dimension of animated pictures.
inline constexpr GUID FrameDimensionTime{
    0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};

namespace platform::gfx {
// The incomplete type suffices for the shared_ptr members below; code that reads pixels includes
// pixmap.h.
class Pixmap;
}

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using PROPID = ULONG;
using LANGID = WORD;

// Ok is zero, so a Status used as a condition is true on failure.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

// The second-lowest byte of a format is its bits per pixel: 0x00021808 holds 0x18, which is 24,
// and 0x0026200A holds 0x20, which is 32.
inline constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
// Colour channels are already multiplied by alpha: white at alpha 128 is stored as 128, 128, 128,
// 128, where PixelFormat32bppARGB stores 255 for each colour.
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Bit values that combine, so reading and writing together is 3; this is why LockBits takes a UINT
// and not this enum.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6
};
// Bits that combine: bold and italic are 1 | 2 = 3, bold and underlined 1 | 4 = 5. The second has
// no name here, so fonts take the style as an INT.
enum FontStyle {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};
// Used for both axes: along the line through SetAlignment and across the lines through
// SetLineAlignment.
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringTrimming {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5,
};
enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };
// Separate bits, joined with | and passed to StringFormat as an INT.
enum StringFormatFlags {
  StringFormatFlagsNoFitBlackBox = 0x00000004,
  StringFormatFlagsNoWrap = 0x00001000,
  StringFormatFlagsLineLimit = 0x00002000,
  StringFormatFlagsNoClip = 0x00004000,
};
// Graphics reduces these to three cairo filters when it scales. NearestNeighbor stays nearest;
// HighQuality, Bicubic and the two HighQuality variants become CAIRO_FILTER_GOOD; LowQuality and
// Bilinear become CAIRO_FILTER_BILINEAR. Default is stored as Bilinear.
enum InterpolationMode {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum SmoothingMode {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};
enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};
// SourceOver blends a picture by its alpha; SourceCopy replaces the target's pixels, alpha
// included, so transparent source pixels leave transparent holes.
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

inline constexpr PROPID PropertyTagFrameDelay = 0x5100;
inline constexpr PROPID PropertyTagLoopCount = 0x5101;
inline constexpr WORD PropertyTagTypeShort = 3;
inline constexpr WORD PropertyTagTypeLong = 4;

// By GDI+ convention length counts bytes behind value, not elements: ten frame delays of 4 bytes
// each make 40. The type tells how wide one element is.
struct PropertyItem {
  PROPID id;
  ULONG length;
  WORD type;
  void* value;
};

// The default values already ask for version 1 with no callback, so a default-constructed input
// can be passed as it is.
struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
// The token written here is what GdiplusShutdown takes back, so the caller keeps it for the whole
// time GDI+ is in use.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// One colour packed as 0xAARRGGBB, not premultiplied: Color(128, 255, 0, 0) is 0x80FF0000. A
// COLORREF has red in the lowest byte and no alpha, so it must be taken apart into channels and
// not handed over as an ARGB value.
class Color {
 public:
  // The default is opaque black, not transparent; full transparency has to be asked for with an
  // alpha of 0.
  Color() : argb_(0xFF000000) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Explicit, so that a plain DWORD such as a COLORREF does not turn into a Color unnoticed.
  explicit Color(ARGB argb) : argb_(argb) {}
  ARGB GetValue() const { return argb_; }
  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  // Each channel is widened to unsigned 32 bits before its shift; a BYTE would otherwise promote
  // to signed int, and an alpha of 128 or more shifted by 24 would reach the sign bit.
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
  }

 private:
  ARGB argb_;
};

struct Point {
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
  INT X, Y;
};
struct PointF {
  PointF() : X(0), Y(0) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  REAL X, Y;
};
struct SizeF {
  SizeF() : Width(0), Height(0) {}
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
  REAL Width, Height;
};
// Holds a size where the Win32 RECT holds right and bottom edges: RECT {10, 10, 30, 40}
// corresponds to Rect(10, 10, 20, 30).
struct Rect {
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  INT X, Y, Width, Height;
};
struct RectF {
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  REAL X, Y, Width, Height;
};

// Describes locked pixels. Row y starts at Scan0 + y * Stride bytes; Stride can be larger than the
// width times the pixel size, so rows must not be assumed to follow each other without gaps.
class BitmapData {
 public:
  UINT Width = 0;
  UINT Height = 0;
  INT Stride = 0;
  // The type is qualified because the member of the same name hides it inside the class.
  Gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

class FontCollection;
class ImageAttributes;
class Graphics;

// A picture held as a list of frames, of which one is active. Constructors cannot return a Status,
// so a caller checks GetLastStatus after making one; a picture that failed to load has no pixels,
// and Graphics answers InvalidParameter when asked to draw it or to draw into it.
class Image {
 public:
  explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  explicit Image(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  // Virtual because a Bitmap may be deleted through an Image pointer.
  virtual ~Image();
  // A member-wise copy would share the frames through their shared pointers, and drawing into one
  // picture would change the other.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  UINT GetWidth();
  UINT GetHeight();
  Gdiplus::PixelFormat GetPixelFormat();
  // Animated pictures have one dimension, FrameDimensionTime, with one frame per picture.
  UINT GetFrameDimensionsCount();
  Status GetFrameDimensionsList(GUID* dimensions, UINT count);
  UINT GetFrameCount(const GUID* dimension);
  // Graphics fetches Pixels() anew for each draw, so after a switch the next DrawImage shows the
  // new frame without a new Graphics.
  Status SelectActiveFrame(const GUID* dimension, UINT index);
  // PropertyTagFrameDelay: one LONG per frame in hundredths of a second.
  UINT GetPropertyItemSize(PROPID id);
  // Call GetPropertyItemSize first, allocate that many bytes and pass the same number as size: the
  // buffer has to hold the values as well as the PropertyItem itself.
  Status GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer);
  // The status of the last call that failed, reset to Ok by reading it.
  Status GetLastStatus();

  // The active frame's pixels (premultiplied); null for a picture that failed to load.
  std::shared_ptr<platform::gfx::Pixmap> Pixels() const;

 protected:
  // Lets Bitmap begin as a picture without frames and fill them in its own constructors.
  Image() = default;
  void LoadFile(const WCHAR* filename);
  void LoadStream(IStream* stream);
  // Takes the frames of a decoded picture; a failed decoding fails the picture.
  void Adopt(std::optional<platform::gfx::DecodedImage> decoded);
  // Records the error and hands it back, so a method can fail with a single return statement.
  Status Fail(Status s) {
    lastStatus_ = s;
    return s;
  }

  std::vector<std::shared_ptr<platform::gfx::Pixmap>> frames_;
  // Milliseconds, while PropertyTagFrameDelay is in hundredths of a second: 100 here corresponds
  // to 10 there.
  std::vector<int> delaysMs_;
  // Index into frames_. It is 0 for an empty list as well, so check that frames_ is not empty
  // before using it.
  size_t active_ = 0;
  Gdiplus::PixelFormat format_ = PixelFormat32bppARGB;
  Status lastStatus_ = Ok;
};

// A picture whose pixels can also be created blank, copied from memory, locked for direct access
// or turned into a GDI bitmap handle. It inherits its frames from Image, so it can be both the
// source and the target of a Graphics.
class Bitmap : public Image {
 public:
  Bitmap(INT width, INT height, Gdiplus::PixelFormat format = PixelFormat32bppARGB);
  // Pixels copied from caller memory in the given format (24bppRGB, 32bppRGB, 32bppARGB, 32bppPARGB).
  Bitmap(INT width, INT height, INT stride, Gdiplus::PixelFormat format, BYTE* scan0);
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
  ~Bitmap() override;

  // A new 32-bit DIB section of the picture composed over the background colour (ARGB 0 keeps
  // the picture's own alpha, premultiplied); the caller deletes it.
  Status GetHBITMAP(const Color& background, HBITMAP* out);
  // Ours: a bitmap handle that adopts the current frame's pixels instead of copying them (the
  // caller deletes it); the picture is left without frames. For a decoded picture that is only
  // wanted as a bitmap.
  Status ReleaseHBITMAP(HBITMAP* out);
  // Each successful lock is to be paired with UnlockBits, given the same BitmapData; what Scan0
  // points to should not be used after that.
  Status LockBits(const Rect* rect, UINT flags, Gdiplus::PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  Status GetPixel(INT x, INT y, Color* color);
  Status SetPixel(INT x, INT y, const Color& color);

 private:
  // What has to survive from LockBits to UnlockBits: the area, the access asked for, the caller's
  // pixel format, and storage for pixels.
  struct Lock {
    Rect rect;
    UINT flags;
    Gdiplus::PixelFormat format;
    std::vector<uint8_t> buffer;
  };
  // Null at first. There is room for one lock only, so a picture has at most one locked rectangle
  // at a time.
  std::unique_ptr<Lock> lock_;
};

// Pairs the name a program asks for, in UTF-16, with the family name fontconfig uses. It starts
// out unavailable, so unless a constructor finds a font the family reports FontFamilyNotFound.
class FontFamily {
 public:
  FontFamily();
  explicit FontFamily(const WCHAR* name, const FontCollection* collection = nullptr);
  static const FontFamily* GenericSansSerif();
  static const FontFamily* GenericSerif();
  BOOL IsAvailable() const { return available_ ? TRUE : FALSE; }
  // The 32 is not checked by the compiler, since an array parameter is just a pointer; the caller
  // must supply room for 32 characters, terminator included.
  Status GetFamilyName(WCHAR name[32], LANGID language = 0) const;
  Status GetLastStatus() const { return available_ ? Ok : FontFamilyNotFound; }
  const std::string& family() const { return family_; }  // as fontconfig knows it

 private:
  std::u16string name_;
  std::string family_;
  bool available_ = false;
};

// A font request resolved to a family, size, style and weight. The size stays in the unit it was
// given in, so GetSize is not a pixel height: 12 points are 16 pixels at 96 dots per inch. Drawing
// code asks pixelSize() instead.
class Font {
 public:
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const FontCollection* collection = nullptr);
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font(HDC hdc, const LOGFONTW* logfont);
  Font(HDC hdc, HFONT font);
  BOOL IsAvailable() const { return status_ == Ok ? TRUE : FALSE; }
  // Reading does not reset the status here, unlike Image and Graphics, so a font that failed to
  // build keeps saying so.
  Status GetLastStatus() const { return status_; }
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }

  // For the drawing layer.
  const std::string& family() const { return family_; }
  REAL pixelSize() const;
  int weight() const { return weight_; }

 private:
  void FromLogFont(const LOGFONTW& lf);
  std::string family_;
  REAL size_ = 0;
  INT style_ = FontStyleRegular;
  Unit unit_ = UnitPoint;
  // Kept beside the style because a LOGFONT weight is finer than the bold bit: FW_MEDIUM, 500, is
  // neither FW_NORMAL, 400, nor FW_BOLD, 700.
  int weight_ = FW_NORMAL;
  // Starts as Ok, the reverse of FontFamily: a font counts as available unless a constructor
  // records an error.
  Status status_ = Ok;
};

// Text layout settings passed to the draw and measure calls. Use the same format for both, since
// wrapping, trimming and margins affect the measured size.
class StringFormat {
 public:
  explicit StringFormat(INT formatFlags = 0, LANGID language = 0);
  explicit StringFormat(const StringFormat* format);
  // The generic formats are const; to change a setting, work on a Clone or on a StringFormat
  // constructed from the pointer.
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();
  StringFormat* Clone() const;
  Status SetFormatFlags(INT flags);
  INT GetFormatFlags() const { return flags_; }
  Status SetAlignment(StringAlignment align);
  StringAlignment GetAlignment() const { return align_; }
  Status SetLineAlignment(StringAlignment align);
  StringAlignment GetLineAlignment() const { return lineAlign_; }
  Status SetHotkeyPrefix(Gdiplus::HotkeyPrefix prefix);
  Gdiplus::HotkeyPrefix GetHotkeyPrefix() const { return hotkey_; }
  Status SetTrimming(StringTrimming trimming);
  StringTrimming GetTrimming() const { return trimming_; }
  // Typographic formats lay text out without the sixth-of-an-em margins of the default format.
  bool typographic() const { return typographic_; }

 private:
  INT flags_ = 0;
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment lineAlign_ = StringAlignmentNear;
  Gdiplus::HotkeyPrefix hotkey_ = HotkeyPrefixNone;
  StringTrimming trimming_ = StringTrimmingCharacter;
  bool typographic_ = false;
};

// Drawing code sees only this interface and asks for one colour, so a new kind of brush must be
// able to answer with a single colour.
class Brush {
 public:
  virtual ~Brush() = default;
  // The colour a solid brush paints with.
  virtual Color color() const = 0;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  // The GDI+ form of the getter, which reports a null pointer as InvalidParameter; color() is the
  // plain form for drawing code.
  Status GetColor(Color* color) const {
    if (!color) return InvalidParameter;
    *color = color_;
    return Ok;
  }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }
  Color color() const override { return color_; }

 private:
  Color color_;
};

// Draws into a device context or a picture, neither of which it owns, so both must outlive it.
// Each drawing call sets up its own Target, and between calls only the modes and the last error
// are kept. Failures are returned and also recorded for GetLastStatus.
class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  static Graphics* FromHDC(HDC hdc);
  static Graphics* FromImage(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  Status Clear(const Color& color);

  // The DrawImage overloads all end in DrawPart. Coordinates must be all INT or all REAL: a mixed
  // call such as (image, 10, 2.5f) matches neither overload better and does not compile.
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, const Point& point);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, const Rect& dst);
  Status DrawImage(Image* image, const RectF& dst);
  // A part of the picture, unscaled.
  Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit);
  // A part of the picture into a rectangle.
  Status DrawImage(Image* image, const Rect& dst, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit,
                   const ImageAttributes* attributes = nullptr, void* callback = nullptr,
                   void* callbackData = nullptr);
  Status DrawImage(Image* image, const RectF& dst, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                   Unit unit, const ImageAttributes* attributes = nullptr, void* callback = nullptr,
                   void* callbackData = nullptr);

  // By GDI+ convention a length of -1 means that the text runs to its terminating zero.
  Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                    const StringFormat* format, const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                    const Brush* brush);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                    const StringFormat* format, const Brush* brush);
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layout,
                       const StringFormat* format, RectF* bounding, INT* codepointsFitted = nullptr,
                       INT* linesFilled = nullptr);
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                       RectF* bounding);
  Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                       const StringFormat* format, RectF* bounding);

  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetSmoothingMode(SmoothingMode mode);
  Status SetTextRenderingHint(TextRenderingHint hint);
  Status SetCompositingMode(CompositingMode mode);
  Status GetLastStatus();

 private:
  // Defined in graphics_target.h, apart from the public header, so users of this one do not need
  // the cairo types.
  class Target;
  // Draws the source rectangle sx, sy, sw, sh, in picture pixels, into the target rectangle x, y,
  // w, h.
  Status DrawPart(Image* image, REAL x, REAL y, REAL w, REAL h, REAL sx, REAL sy, REAL sw, REAL sh);
  Status Text(const WCHAR* text, INT length, const Font* font, const RectF& layout,
              const StringFormat* format, const Brush* brush, RectF* measured, INT* lines);
  Status Fail(Status s) {
    lastStatus_ = s;
    return s;
  }

  // The constructors set only one of hdc_ and image_. Target looks at hdc_ first; when both are
  // null its ok() is false and drawing fails with InvalidParameter.
  HDC hdc_ = nullptr;
  Image* image_ = nullptr;
  InterpolationMode interpolation_ = InterpolationModeBilinear;
  CompositingMode compositing_ = CompositingModeSourceOver;
  TextRenderingHint textHint_ = TextRenderingHintSystemDefault;
  Status lastStatus_ = Ok;
};

}  // namespace Gdiplus
