#pragma once
// How the core's algorithms over a table read its texts without knowing the table.
#include <concepts>
#include <string_view>
#include <type_traits>

namespace core {

// The text of item (a row) number item: a callable (int) -> std::string_view, referred to, not
// copied, so it must outlive the call it is handed to. A lambda converts to it where it is
// passed: core::StableOrderByText(2, n, false, [&](int r) { return table.Cells(0, r); }).
class TextOf {
 public:
  template <typename F>
  requires(!std::same_as<std::remove_cvref_t<F>, TextOf>)
      TextOf(const F& f)  // NOLINT: converts implicitly from any such callable
      : context_(&f), call_([](const void* c, int item) -> std::string_view {
          return (*static_cast<const F*>(c))(item);
        }) {}
  std::string_view operator()(int item) const { return call_(context_, item); }

 private:
  const void* context_;
  std::string_view (*call_)(const void*, int);
};

}  // namespace core
