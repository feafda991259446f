// The skin files as read: a form file (.skl) holds forms and their objects, a resource file (.skn)
// holds images, text styles, image lists and pop-up menus. Both are XML read with TinyXML; this
// layer only parses and checks, building nothing that draws.
//
//   <Skin version="1.0.0.1">                          form file
//     <Form name="Skyloom_X" width="360" height="190" animation="fade" animationMs="160">
//       <Form caption="UIForm_FG" rect="0,0,360,190" anchor="ltrb">
//         <Button caption="Button_Save" rect="200,150,270,176" images="Btn" text="确定"/>
//   <Resources version="1.0.0.1">                     resource file
//     <Image name="Btn.Normal" file="images/btn_normal.png" margins="4,4,4,4" frames="1"/>
//     <TextStyle name="Title" face="宋体" size="12" color="#FFFFFF" bold="1" align="left"/>
//     <ImageList name="Face" images="a,b"/>  <Menu name="PopupMenu_X"><Item id="801" text="..."/>
//
// Rectangles are left,top,right,bottom relative to the parent object. Texts are UTF-8 in the
// file and UTF-16 once read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/types.h"

class TiXmlElement;

namespace skl {

struct ObjectDef {
  std::string element;  // "Button", "Form", ...
  int type = 0;
  std::u16string caption;  // objects; forms at the top level use "name"
  RECT rect{0, 0, 0, 0};   // relative to the parent
  std::map<std::string, std::string> attrs;
  std::vector<std::unique_ptr<ObjectDef>> children;

  bool Has(const char* name) const { return attrs.count(name) != 0; }
  std::string Str(const char* name, const std::string& fallback = {}) const;
  std::u16string Text(const char* name) const;  // UTF-16 of the attribute, empty when absent
  int Int(const char* name, int fallback = 0) const;
  bool Bool(const char* name, bool fallback = false) const;
  // "#RRGGBB" or "#AARRGGBB" as 0xAARRGGBB; fallback when absent or malformed.
  uint32_t Color(const char* name, uint32_t fallback) const;
  // A list of integers "a,b,c"; empty when absent or malformed.
  std::vector<int> Ints(const char* name) const;
};

struct FormFile {
  std::u16string version;
  std::vector<std::unique_ptr<ObjectDef>> forms;  // top-level <Form name=...>
  const ObjectDef* Find(std::u16string_view name) const;
};

struct ResourceFile {
  std::u16string version;
  std::vector<std::unique_ptr<ObjectDef>> entries;  // Image, TextStyle, ImageList, Menu
};

// The element names of objects and their type ids; 0 for names that are no object.
int TypeOfElement(const std::string& element);

// Read a file; null with a log line when it is missing or broken.
std::unique_ptr<FormFile> ReadFormFile(const std::string& nativePath);
std::unique_ptr<ResourceFile> ReadResourceFile(const std::string& nativePath);

// Parsing of "l,t,r,b" (false when malformed).
bool ParseRect(const std::string& text, RECT* out);

}  // namespace skl
