#pragma once
// Shared by the fuzz targets: a fresh working folder for the process (the program opens its
// files by bare name), the application object for the window targets, fixed regional
// settings, and a failure that stops the run with a message.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/Posix.h"
#include "core/FormatSettings.h"

namespace fuzz {

// Moves into a new empty folder under the system's temporary folder, removed at exit.
inline void EnterFreshFolder() {
  static std::string folder =
      (std::filesystem::temp_directory_path() / "prokat-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder, ignored);
  });
}

// A broken property: says which and what, then aborts so that the fuzzer keeps the input.
[[noreturn]] inline void Broken(const char* property, std::string_view detail = {}) {
  std::fprintf(stderr, "property broken: %s\n", property);
  if (!detail.empty()) {
    std::fprintf(stderr, "detail (%zu bytes): ", detail.size());
    for (const char c : detail.substr(0, 400)) {
      const auto u = static_cast<unsigned char>(c);
      if (u >= 32 && u < 127)
        std::fputc(u, stderr);
      else
        std::fprintf(stderr, "\\x%02x", u);
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

inline void WriteFileBytes(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::optional<std::string> ReadFileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void Check(bool holds, const char* property, std::string_view detail = {}) {
  if (!holds) Broken(property, detail);
}

}  // namespace fuzz
