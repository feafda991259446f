/*
 * Turns a list of equally sized pictures into the bytes of one GIF. The first pass scans the
 * pixels of the whole list to settle the shared colour table; the second maps each picture to
 * table indexes, compresses them with LZW and appends them behind their own control block. The
 * palette must be built from the same frames that are encoded, since in exact mode it knows no
 * other colours.
 */
#include "tools/art/gif_writer.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "platform/gfx/image_decoder.h"

namespace art {

namespace {

constexpr int kTransparent = 0;
constexpr int kMinCodeSize = 8;

// Straight RGB of an opaque-enough pixel; transparent pixels have none.
bool Opaque(uint32_t premultiplied, uint32_t* rgb) {
  // GIF has no partial transparency, so alpha is cut at half: 127 becomes clear, 128 is drawn
  // solid.
  if ((premultiplied >> 24) < 128) return false;
  uint8_t bgra[4];
  platform::gfx::UnpremultiplyRow(&premultiplied, bgra, 1);
  *rgb = (uint32_t{bgra[2]} << 16) | (uint32_t{bgra[1]} << 8) | bgra[0];
  return true;
}

class Palette {
 public:
  explicit Palette(const std::vector<GifFrame>& frames) {
    std::map<uint32_t, int> unique;
    for (const GifFrame& f : frames) {
      const platform::gfx::Pixmap& p = *f.pixels;
      for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
          uint32_t rgb;
          // Collecting stops at 256 colours, which is enough to prove that the 255 free indexes
          // don't suffice and bounds the map for large pictures.
          if (Opaque(p.Pixel(x, y), &rgb) && unique.size() <= 255) unique.emplace(rgb, 0);
        }
    }
    colors_.push_back(0);  // index 0: transparent
    cube_ = unique.size() > 255;
    if (cube_) {
      // 6 x 7 x 6 levels make 252 colours. IndexOf computes positions from this nesting order,
      // blue innermost, so the two change together.
      for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 7; ++g)
          for (int b = 0; b < 6; ++b) colors_.push_back((r * 51 << 16) | ((g * 255 / 6) << 8) | b * 51);
    } else {
      for (auto& [rgb, index] : unique) {
        index = static_cast<int>(colors_.size());
        colors_.push_back(rgb);
      }
      exact_ = std::move(unique);
    }
    colors_.resize(256, 0);
  }

  uint8_t IndexOf(uint32_t premultiplied) const {
    uint32_t rgb;
    if (!Opaque(premultiplied, &rgb)) return kTransparent;
    if (!cube_) return static_cast<uint8_t>(exact_.at(rgb));
    // Rounds each channel to its nearest level: red 128 gives 640 / 255 = 2, remainder 130, above
    // 127, so level 3.
    const int r = ((rgb >> 16) & 0xFF) * 5 / 255 + (((rgb >> 16) & 0xFF) * 5 % 255 > 127);
    const int g = ((rgb >> 8) & 0xFF) * 6 / 255 + (((rgb >> 8) & 0xFF) * 6 % 255 > 127);
    const int b = (rgb & 0xFF) * 5 / 255 + ((rgb & 0xFF) * 5 % 255 > 127);
    return static_cast<uint8_t>(1 + (r * 7 + g) * 6 + b);
  }

  const std::vector<uint32_t>& colors() const { return colors_; }

 private:
  bool cube_ = false;
  std::vector<uint32_t> colors_;
  std::map<uint32_t, int> exact_;
};

// LZW codes packed least significant bit first into 255-byte sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Put(int code, int size) {
    // At most 7 bits wait between calls, so a 12-bit code brings the buffer to 19 of its 32 bits.
    bits_ |= static_cast<uint32_t>(code) << count_;
    count_ += size;
    while (count_ >= 8) {
      Byte(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<uint8_t>(bits_));
    // The block is empty when the last byte just filled one; flushing then would write a zero
    // length, which already ends the data.
    if (!block_.empty()) Flush();
    out_->push_back(0);
  }

 private:
  void Byte(uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_->push_back(static_cast<uint8_t>(block_.size()));
    out_->insert(out_->end(), block_.begin(), block_.end());
    block_.clear();
  }
  std::vector<uint8_t>* out_;
  std::vector<uint8_t> block_;
  uint32_t bits_ = 0;
  int count_ = 0;
};

void Lzw(const std::vector<uint8_t>& indexes, std::vector<uint8_t>* out) {
  out->push_back(kMinCodeSize);
  CodeWriter w(out);
  const int clear = 1 << kMinCodeSize, end = clear + 1;
  int size = kMinCodeSize + 1, next = end + 1;
  std::unordered_map<uint32_t, int> table;
  w.Put(clear, size);
  int prefix = indexes.front();
  for (size_t i = 1; i < indexes.size(); ++i) {
    const uint8_t k = indexes[i];
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | k;
    if (auto it = table.find(key); it != table.end()) {
      prefix = it->second;
      continue;
    }
    w.Put(prefix, size);
    if (next < 4096) {
      // The width grows as code 512, 1024 or 2048 is assigned, after the current code went out at
      // the old width. The decoder's table runs one entry behind, so moving this test would put
      // the two out of step.
      if (next == (1 << size)) ++size;
      table.emplace(key, next++);
    } else {
      // Codes end at 12 bits. With the table full, a clear code tells the decoder to start over
      // along with this side.
      w.Put(clear, size);
      table.clear();
      size = kMinCodeSize + 1;
      next = end + 1;
    }
    prefix = k;
  }
  w.Put(prefix, size);
  w.Put(end, size);
  w.Finish();
}

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> EncodeGif(const std::vector<GifFrame>& frames) {
  std::vector<uint8_t> out;
  if (frames.empty()) return out;
  const int w = frames.front().pixels->width(), h = frames.front().pixels->height();
  const Palette palette(frames);
  const char header[] = "GIF89a";
  out.insert(out.end(), header, header + 6);
  Put16(out, w);
  Put16(out, h);
  out.push_back(0xF7);  // global colour table of 256 entries, 8 bits per primary
  out.push_back(kTransparent);
  out.push_back(0);
  for (uint32_t rgb : palette.colors()) {
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb));
  }
  const char loop[] = "\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00";
  out.insert(out.end(), loop, loop + 19);
  for (const GifFrame& f : frames) {
    platform::gfx::Pixmap& p = *f.pixels;
    p.Flush();
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x09});  // disposal 2 (clear), transparent colour
    // GIF counts delays in hundredths of a second: 120 ms becomes 12, and anything under 20 ms
    // becomes 1.
    Put16(out, std::max(1, f.delayMs / 10));
    out.push_back(kTransparent);
    out.push_back(0);
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out.push_back(0);
    std::vector<uint8_t> indexes;
    indexes.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) indexes.push_back(palette.IndexOf(p.Pixel(x, y)));
    Lzw(indexes, &out);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace art
