/*
 * Reads skin files, which are XML, into trees of ObjectDef nodes for forms and for resources. A
 * path goes through LoadXml, which reads the file, checks its encoding and its nesting and only
 * then hands the text to TinyXML; the two checks must stay ahead of the parser, since they keep
 * out input it can't survive. The readers then copy names and attributes out of the parsed
 * document, so a result doesn't depend on it. Attributes stay strings, and the ObjectDef getters
 * convert them at each call, mostly with a fallback. A failed read is logged and gives null, never
 * a half-read file.
 */
#include "platform/skin/skl_skinfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/skin/skl_defs.h"
#include "platform/skin/skl_log.h"
#include "platform/win/wstr.h"

namespace skl {

namespace {

struct ElementType {
  const char* name;
  int type;
};
// TypeOfElement searches this in order and by exact case. Its 0 means "not listed", so an entry
// with type 0 would be skipped as unknown.
constexpr ElementType kElements[] = {
    {"Button", SKL_TYPE_BUTTON},
    {"CheckBox", SKL_TYPE_CHECKBOX},
    {"ComboBox", SKL_TYPE_COMBOBOX},
    {"Form", SKL_TYPE_FORM},
    {"SimpleEdit", SKL_TYPE_SIMPLEEDIT},
    {"Animation", SKL_TYPE_ANIMATION},
    {"RadioBox", SKL_TYPE_RADIOBOX},
    {"ProgressBar", SKL_TYPE_PROGRESS},
    {"Slider", SKL_TYPE_SLIDER},
    {"Static", SKL_TYPE_STATIC},
    {"TabCtrl", SKL_TYPE_TAB},
    {"Logo", SKL_TYPE_LOGO},
    {"ShowRichEdit", SKL_TYPE_SHOWRICHEDIT},
    {"RichEdit", SKL_TYPE_RICHEDIT},
    {"ListCtrl", SKL_TYPE_LISTCTRL},
    {"FreeDraw", SKL_TYPE_FREEDRAW},
    {"ScrollContainer", SKL_TYPE_SCROLLCONTAINER},
};

// Elements that describe parts of their parent rather than objects.
bool IsPartElement(const std::string& name) {
  // These names have no type number, so without this test ReadElement would skip them. They become
  // children with type 0.
  return name == "Item" || name == "Column" || name == "Separator" || name == "Template";
}

// TinyXML and the reading below recurse once per level of nesting: a file of a few megabytes of
// nested elements would overflow the stack. Real skins nest a handful of levels.
constexpr int kMaxDepth = 64;
constexpr off_t kMaxFileBytes = 16 << 20;

// Whether no element of `xml` lies deeper than `limit`, counted over the tags as TinyXML will read
// them (comments, CDATA, declarations and quoted attribute values hold no tags). Linear and
// without recursion, so it runs before the parser.
bool NestingWithin(std::string_view xml, int limit) {
  // Elements open at this point. With a limit of 2, "<a><b/><c><d>" goes 1, 1, 2, 3 and fails at
  // <d>.
  int depth = 0;
  const size_t n = xml.size();
  for (size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i)) {
    size_t end;
    if (xml.substr(i, 4) == "<!--") {
      end = xml.find("-->", i + 4);
    } else if (xml.substr(i, 9) == "<![CDATA[") {
      end = xml.find("]]>", i + 9);
    } else if (i + 1 < n && (xml[i + 1] == '!' || xml[i + 1] == '?' || xml[i + 1] == '/')) {
      end = xml.find('>', i + 1);
      // Stray closing tags stop at zero. A negative depth would let as many later levels go
      // uncounted.
      if (xml[i + 1] == '/' && depth > 0) --depth;
    } else {
      // The quote character that is open, or 0. In <a t="x>y"> the first '>' is part of the value,
      // and an apostrophe between double quotes closes nothing.
      char quote = 0;
      for (end = i + 1; end < n; ++end) {
        const char c = xml[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (end >= n) break;
      // A tag ending in "/>" has no closing tag to take its level back, so it isn't counted.
      if (xml[end - 1] != '/' && ++depth > limit) return false;
    }
    if (end == std::string_view::npos) break;  // unterminated: the parser reports it
    // After a comment or CDATA section this lands inside the end marker, which is harmless because
    // the marker holds no '<'.
    i = end + 1;
  }
  return true;
}

// TinyXML steps over a UTF-8 sequence by the length its first byte announces, even past the end
// of the text when the sequence is cut short: only well-formed UTF-8 without NUL bytes reaches it.
bool IsUtf8Text(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The parser gets a C string, so a NUL would silently cut the document short there.
    if (b == 0) return false;
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more;
    // Narrowed below for four first bytes: E0 and F0 would otherwise allow overlong forms, ED the
    // surrogates from U+D800, and F4 values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the first
    // C0 and C1 are left out because they could only encode ASCII in two bytes; 80 to BF can't
    // start a sequence.
    if (b >= 0xC2 && b <= 0xDF) {
      more = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      more = 2;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      more = 3;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The sequence needs more + 1 bytes. A text ending in E5 AE has 2 left where 3 are needed and
    // is refused before the loop reads past the end.
    if (n - i <= static_cast<size_t>(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return false;
    }
    i += more + 1;
  }
  return true;
}

// Owns the descriptor and closes it on every return path of ReadText. It can't be copied, as two
// owners would close the same number twice. A negative value, from a failed open, is left alone.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The text of a regular file with its line ends made '\n' (as TinyXML's own file reader does);
// false with a log line otherwise.
bool ReadText(const std::string& path, const char* what, std::string* text) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the S_ISREG test then
  // refuses it.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
    Log("%s missing: %s", what, path.c_str());
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    Log("%s refused: %s is not a file of at most %d bytes", what, path.c_str(),
        static_cast<int>(kMaxFileBytes));
    return false;
  }
  std::string raw(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  // A read may return fewer bytes than asked for or be interrupted by a signal, hence the loop.
  while (got < raw.size()) {
    const ssize_t r = read(fd.get(), raw.data() + got, raw.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  // If the file shrank after fstat, this drops the zero bytes of the unread tail, which IsUtf8Text
  // would refuse.
  raw.resize(got);
  text->clear();
  text->reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      text->push_back(raw[i]);
    } else {
      text->push_back('\n');
      // A CR LF pair gives one line end and a lone CR gives one too: "a\r\n\rb" becomes "a\n\nb".
      // The row numbers in the log depend on this.
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    }
  }
  return true;
}

std::unique_ptr<TiXmlDocument> LoadXml(const std::string& path, const char* what) {
  std::string text;
  if (!ReadText(path, what, &text)) return nullptr;
  if (!IsUtf8Text(text)) {
    Log("%s refused: %s is not UTF-8 text", what, path.c_str());
    return nullptr;
  }
  if (!NestingWithin(text, kMaxDepth)) {
    Log("%s refused: %s nests elements deeper than %d levels", what, path.c_str(), kMaxDepth);
    return nullptr;
  }
  auto doc = std::make_unique<TiXmlDocument>();
  // The encoding is given outright, in line with the UTF-8 check above.
  doc->Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (doc->Error()) {
    Log("%s broken: %s line %d: %s", what, path.c_str(), doc->ErrorRow(), doc->ErrorDesc());
    return nullptr;
  }
  return doc;
}

// Reads one element and its descendants. `top` is true for the forms of a form file, named by
// "name" rather than "caption". False (logged) when the subtree is unusable.
bool ReadElement(const TiXmlElement& e, bool top, const std::string& file, ObjectDef* out) {
  out->element = e.ValueStr();
  out->type = TypeOfElement(out->element);
  for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) out->attrs[a->Name()] = a->ValueStr();
  out->caption = out->Text(top ? "name" : "caption");
  // Only forms need a name, because FormFile::Find looks them up by it; a child may have an empty
  // caption.
  if (top && out->caption.empty()) {
    Log("%s line %d: a form without a name", file.c_str(), e.Row());
    return false;
  }
  if (out->Has("rect") && !ParseRect(out->Str("rect"), &out->rect)) {
    Log("%s line %d: bad rect \"%s\"", file.c_str(), e.Row(), out->Str("rect").c_str());
    return false;
  }
  // Without a rect the size alone counts: width 300 and height 200 give {0, 0, 300, 200}. A rect
  // that is present but malformed has already failed above.
  if (!out->Has("rect")) out->rect = RECT{0, 0, out->Int("width"), out->Int("height")};
  for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
    // An unknown element is dropped with its whole subtree, and its siblings are still read.
    if (TypeOfElement(c->ValueStr()) == 0 && !IsPartElement(c->ValueStr())) {
      Log("%s line %d: unknown element <%s> skipped", file.c_str(), c->Row(), c->Value());
      continue;
    }
    auto child = std::make_unique<ObjectDef>();
    // One unusable descendant fails every level above it, and ReadFormFile then gives up the whole
    // file.
    if (!ReadElement(*c, false, file, child.get())) return false;
    out->children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

// The fallback is for an absent attribute only; one that is present but empty returns an empty
// string.
std::string ObjectDef::Str(const char* name, const std::string& fallback) const {
  auto it = attrs.find(name);
  return it == attrs.end() ? fallback : it->second;
}

std::u16string ObjectDef::Text(const char* name) const {
  auto it = attrs.find(name);
  return it == attrs.end() ? std::u16string() : platform::Utf8ToUtf16(it->second);
}

int ObjectDef::Int(const char* name, int fallback) const {
  auto it = attrs.find(name);
  // strtol turns an empty string into 0 with the end pointer at the terminator, which would pass
  // for a valid number below.
  if (it == attrs.end() || it->second.empty()) return fallback;
  char* end = nullptr;
  long v = strtol(it->second.c_str(), &end, 10);
  // The whole value must be a number: "12px" gives the fallback, not 12.
  return *end == '\0' ? static_cast<int>(v) : fallback;
}

bool ObjectDef::Bool(const char* name, bool fallback) const {
  auto it = attrs.find(name);
  if (it == attrs.end()) return fallback;
  // Exact case counts. Any other value that is present, such as "True" or an empty one, is false
  // whatever the fallback.
  return it->second == "1" || it->second == "true" || it->second == "yes";
}

uint32_t ObjectDef::Color(const char* name, uint32_t fallback) const {
  auto it = attrs.find(name);
  if (it == attrs.end()) return fallback;
  const std::string& s = it->second;
  if (s.size() != 7 && s.size() != 9) return fallback;
  if (s[0] != '#') return fallback;
  char* end = nullptr;
  unsigned long v = strtoul(s.c_str() + 1, &end, 16);
  if (*end != '\0') return fallback;
  // Six digits are made opaque, eight carry their own alpha first: "#FF8000" gives 0xFFFF8000 and
  // "#80FF8000" gives 0x80FF8000.
  return s.size() == 7 ? (0xFF000000u | static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
}

// Numbers are separated by a comma, by spaces or both, and a trailing comma is allowed: "1, 2 3,"
// gives 1, 2, 3. Anything else, such as "1,,2", gives an empty list rather than the part read so
// far, the same result as for an absent attribute.
std::vector<int> ObjectDef::Ints(const char* name) const {
  std::vector<int> out;
  auto it = attrs.find(name);
  if (it == attrs.end()) return out;
  const char* p = it->second.c_str();
  while (*p) {
    char* end = nullptr;
    long v = strtol(p, &end, 10);
    if (end == p) return {};
    out.push_back(static_cast<int>(v));
    p = end;
    while (*p == ' ') ++p;
    if (*p == ',') ++p;
  }
  return out;
}

// The pointer belongs to the FormFile and is valid while its form is. Of two forms with the same
// name the first is found.
const ObjectDef* FormFile::Find(std::u16string_view name) const {
  for (const auto& f : forms)
    if (f->caption == name) return f.get();
  return nullptr;
}

int TypeOfElement(const std::string& element) {
  for (const auto& e : kElements)
    if (element == e.name) return e.type;
  return 0;
}

// Takes exactly four numbers, in the order left, top, right, bottom, with spaces allowed around
// them: "0, 0, 100 , 20 " is accepted, "10,20,30" fails for want of a third comma. On failure *out
// is left untouched.
bool ParseRect(const std::string& text, RECT* out) {
  long v[4];
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    v[i] = strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    while (*p == ' ') ++p;
    if (i < 3) {
      if (*p != ',') return false;
      ++p;
    }
  }
  if (*p != '\0') return false;
  *out = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
              static_cast<LONG>(v[3])};
  return true;
}

std::unique_ptr<FormFile> ReadFormFile(const std::string& path) {
  auto doc = LoadXml(path, "form file");
  if (!doc) return nullptr;
  const TiXmlElement* root = doc->RootElement();
  if (!root || root->ValueStr() != "Skin") {
    Log("form file %s: the root element is not <Skin>", path.c_str());
    return nullptr;
  }
  auto file = std::make_unique<FormFile>();
  if (const char* v = root->Attribute("version")) file->version = platform::Utf8ToUtf16(v);
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (e->ValueStr() != "Form") {
      Log("%s line %d: <%s> at the top level skipped", path.c_str(), e->Row(), e->Value());
      continue;
    }
    auto form = std::make_unique<ObjectDef>();
    if (!ReadElement(*e, true, path, form.get())) return nullptr;
    // Must come before the push_back, or each form would find itself. The second form is still
    // stored, but Find won't return it.
    if (file->Find(form->caption))
      Log("%s line %d: form named twice; the first one counts", path.c_str(), e->Row());
    file->forms.push_back(std::move(form));
  }
  return file;
}

// Unlike forms, resources are read two levels deep: an entry and its direct children. Their type
// and rect aren't set here.
std::unique_ptr<ResourceFile> ReadResourceFile(const std::string& path) {
  auto doc = LoadXml(path, "resource file");
  if (!doc) return nullptr;
  const TiXmlElement* root = doc->RootElement();
  if (!root || root->ValueStr() != "Resources") {
    Log("resource file %s: the root element is not <Resources>", path.c_str());
    return nullptr;
  }
  auto file = std::make_unique<ResourceFile>();
  if (const char* v = root->Attribute("version")) file->version = platform::Utf8ToUtf16(v);
  for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string& kind = e->ValueStr();
    if (kind != "Image" && kind != "TextStyle" && kind != "ImageList" && kind != "Menu") {
      Log("%s line %d: unknown resource <%s> skipped", path.c_str(), e->Row(), e->Value());
      continue;
    }
    auto entry = std::make_unique<ObjectDef>();
    entry->element = kind;
    for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
      entry->attrs[a->Name()] = a->ValueStr();
    entry->caption = entry->Text("name");
    // A known resource without a name fails the whole file, while an unknown kind is only skipped.
    if (entry->caption.empty()) {
      Log("%s line %d: a resource without a name", path.c_str(), e->Row());
      return nullptr;
    }
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
      auto part = std::make_unique<ObjectDef>();
      part->element = c->ValueStr();
      for (const TiXmlAttribute* a = c->FirstAttribute(); a; a = a->Next())
        part->attrs[a->Name()] = a->ValueStr();
      // Parts take their caption from "text" and may have none.
      part->caption = part->Text("text");
      entry->children.push_back(std::move(part));
    }
    file->entries.push_back(std::move(entry));
  }
  return file;
}

}  // namespace skl
