#pragma once
// The form layer's own accessible interfaces, for the widgets whose Qt interface would tell an
// assistive technology the wrong thing:
// - a form is a frame (a sizeable window) or a dialog (a dialog border), modal while it is
//   shown modally; Qt would report a plain widget ("filler");
// - the string grid is a table (GridAccessible.h); Qt would see a scroll area;
// - a spin edit's value is the number it shows (Value()), its value text and its text the text
//   it shows; Qt would read the layout's "value" property, which never changes;
// - a drop-down list's text is its chosen item, which a reader says after its label (Qt gives
//   it no text, so a reader hears the label alone);
// - a one-line edit box's text reads as one piece (below); Qt's would give a reader the line
//   without its last character when the cursor stands at its end;
// - the date and time picker is a date and time editor (a spin button whose value is the date
//   and time and whose text is the whole text shown, with its fields as children,
//   PickerFieldAccessible.h); Qt would see a plain text field;
// - its drop-down calendar is a table named by its month and year, each day by its date
//   (CalendarAccessible.h); Qt would name the days by their numbers alone.
// A field's text reads as one piece: one run of attributes, the whole text for a word or line.
// None of these takes an action, a text or a value while a modal window blocks its window.
// Every other control keeps Qt's own interface.
#include <functional>
#include <string_view>

class QAccessibleEvent;
class QString;
class QWidget;

namespace ui {

// Installs the factory of these interfaces; the constructors of the widgets concerned call it,
// and every call after the first costs a test of a flag.
void InstallAccessibility();

class TForm;

// Gives every input control of a form the name a screen reader announces: the text of the
// label that names it in the layout (the label's buddy, else the nearest label on its row to
// its left, else the nearest label just above it; that label becomes its buddy), else the
// caption of the command button on its row to its left, else the form's caption. Buttons,
// check boxes and labels are named by their own text already; a name the layout sets stays.
// The form calls it once its layout is read.
void NameControls(TForm* form);

// Tells a screen reader a text that changed away from the focus (a result a label shows):
// the reader hears it at once, as it hears a desktop notification, named by the text. The
// window of control holds the notice.
void TellReaders(QWidget* control, const QString& text);
// The same with a text in the code page.
void TellReaders(QWidget* control, std::string_view text);

// Whether a modal window blocks the window of widget, as it blocks the mouse and the keys:
// the window is not the modal one and none of the modal one's own. An assistive technology's
// action on such a window (a press, a toggle, a choice, a text or value set) is refused, so
// that no reader's action there opens a second modal loop.
bool BlockedByModal(const QWidget* widget);

// Whether an assistive technology listens (QAccessible::isActive(): the desktop's bridge is up
// and enabled), or a test does: only then do the layer's widgets make accessibility events.
bool AssistiveTechnologyListens();
// Hands an event to Qt (and so to the desktop's bridge) and to a listening test.
void TellAssistiveTechnology(QAccessibleEvent* event);

namespace testing {

// While set, the widgets make their accessibility events as if an assistive technology
// listened, and hand each to listener as well. (Without the desktop's bridge, as on the
// offscreen platform, QAccessible::isActive() is false and Qt passes events on to nobody.)
void ListenToAccessibility(std::function<void(QAccessibleEvent* event)> listener);

}  // namespace testing

}  // namespace ui
