#include "ui/Display.h"

#include <cstdlib>

namespace ui {

namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::string WhyNoDisplay() {
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return {};
  return "neither DISPLAY nor WAYLAND_DISPLAY is set; start it in a desktop session (over ssh, "
         "with X forwarding: ssh -X)";
}

}  // namespace ui
