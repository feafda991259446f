// Text through one X selection (CLIPBOARD or PRIMARY): we own it when the program sets text and
// answer other clients' requests; reading asks the owner and waits a short while for the answer.
#pragma once

#include <optional>
#include <string>

#include "platform/display/x11/x_connection.h"

namespace platform::display::x11 {

class XClipboard {
 public:
  XClipboard(const Connection& c, Atom selection);
  ~XClipboard();

  bool Set(const std::string& utf8);
  std::optional<std::string> Get();

  // Selection events of the helper window; true when the event was one.
  bool Handle(const XEvent& e);

 private:
  const Connection& c_;
  const Atom selection_;
  Window helper_ = 0;
  std::optional<std::string> owned_;
};

}  // namespace platform::display::x11
