#pragma once
// The common ground of the form layer: the sender type of every event, event handlers bound to
// member functions, string lists, and the one conversion of the program's own texts.
#include <functional>
#include <string>
#include <string_view>

namespace ui {

// Every control and every form is a TObject, so that a handler receives its sender as one type.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// An event: a handler taking the sender. An empty one is simply not called.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Binds a window's handler once, where the window is built:
//   BtnAdd->OnClick = ui::Bind(this, &TForm1::BtnAddClick);
template <class Window, class Owner>
TNotifyEvent Bind(Window* window, void (Owner::*handler)(TObject*)) {
  return [window, handler](TObject* sender) { (window->*handler)(sender); };
}

// A list of texts (a list box's or a drop-down list's items), byte strings in the code page.
class TStrings {
 public:
  virtual ~TStrings() = default;
  virtual int Count() const = 0;
  virtual std::string Strings(int index) const = 0;
  virtual void SetStrings(int index, std::string_view text) = 0;
  virtual int Add(std::string_view text) = 0;  // appends; returns the new item's index
  virtual void Insert(int index, std::string_view text) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  // The index of the first item equal to text byte for byte, or -1.
  int IndexOf(std::string_view text) const;
};

// The program's own texts (captions, titles) are written in the source as UTF-16 literals;
// this gives their bytes in the code page in force. A character the code page lacks becomes
// '?' here, since a program text has no user to refuse it to.
std::string Ansi(std::u16string_view text);

}  // namespace ui
