/*
 * Describes each registered QLineEdit to assistive technology through a FieldAccessible, which a
 * factory installed once creates. The interface reads, selects and edits the line edit directly.
 * When the field's control reports a TAccessibleValue, it also answers with the current value,
 * minimum, maximum and step. The Fields table links each line edit to its control.
 * RegisterAccessibleField fills the table, and either the edit's destroyed signal or the control's
 * destroy notification empties the entry, so Control() gives null once either is gone. Each text
 * change posts a value-change event while assistive technology is active.
 */
#include "accessiblefield_p.h"

#include "accessible_p.h"
#include "control.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

#include <algorithm>
#include <unordered_map>

namespace {

// Line edits and the field controls they stand for.
std::unordered_map<const QObject*, TControl*>& Fields() {
  static std::unordered_map<const QObject*, TControl*> fields;
  return fields;
}

// A field's line edit: its text, and for a control that holds a number, that number with its
// range, as a spin box. The control may go before its widget; the field is plain text then. Qt
// may ask while the line edit is being taken down, when it is a line edit no more: nothing is
// read from it then.
class FieldAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface,
                        public QAccessibleValueInterface {
 public:
  explicit FieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  // Edit() turns null once the object is no longer a QLineEdit, so the interface becomes invalid
  // even while the base class would still accept it.
  bool isValid() const override { return Edit() != nullptr && QAccessibleWidget::isValid(); }
  QAccessible::Role role() const override {
    TControl* c = Control();
    // Without a control the role stays editable text; with one, the role follows the control, so a
    // numeric field can present itself as a spin box.
    return c != nullptr ? QtAccessibleRole(c->AccessibleRole()) : QAccessible::EditableText;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Text();
    return QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // ReadOnly counts a missing edit as read-only, so a dying field is never reported as editable.
    s.editable = !ReadOnly();
    s.readOnly = ReadOnly();
    s.selectableText = true;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    // The editable-text interface is offered only while the field is writable, and the value
    // interface only while the control reports a value.
    if (t == QAccessible::EditableTextInterface && !ReadOnly())
      return static_cast<QAccessibleEditableTextInterface*>(this);
    TAccessibleValue v;
    if (t == QAccessible::ValueInterface && Value(v))
      return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    QLineEdit* e = Edit();
    // Only selection 0 exists. Any other index, a missing edit or an empty selection leaves both
    // offsets at 0.
    if (index != 0 || e == nullptr || !e->hasSelectedText()) return;
    *start = e->selectionStart();
    *end = e->selectionEnd();
  }
  int selectionCount() const override {
    QLineEdit* e = Edit();
    return e != nullptr && e->hasSelectedText() ? 1 : 0;
  }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int) override {
    if (QLineEdit* e = Edit()) e->deselect();
  }
  void setSelection(int, int start, int end) override {
    // QLineEdit takes a start and a length, so start 3 and end 7 become a length of 4.
    if (QLineEdit* e = Edit()) e->setSelection(start, end - start);
  }
  int cursorPosition() const override {
    QLineEdit* e = Edit();
    return e != nullptr ? e->cursorPosition() : 0;
  }
  void setCursorPosition(int position) override {
    if (QLineEdit* e = Edit()) e->setCursorPosition(position);
  }
  QString text(int start, int end) const override { return AccessibleSlice(Text(), start, end); }
  int characterCount() const override { return static_cast<int>(Text().size()); }
  QRect characterRect(int offset) const override {
    QLineEdit* e = Edit();
    const QString t = Text();
    // An offset outside the text, or a missing edit, gives an empty rectangle.
    if (e == nullptr || offset < 0 || offset >= t.size()) return QRect();
    // Measured from the cursor, whose place knows how far the text has scrolled.
    const QFontMetrics fm(e->font());
    const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The cursor's left edge plus the width of the text before the offset, minus the width before
    // the cursor. For example, a cursor at 60 after 30px of text and an offset with 12px before it
    // gives x = 60 + 12 - 30 = 42.
    const int x = cursor.left() + fm.horizontalAdvance(t.left(offset)) -
                  fm.horizontalAdvance(t.left(e->cursorPosition()));
    // The character's own width, at the cursor's top and height.
    const QRect local(x, cursor.top(), fm.horizontalAdvance(t.at(offset)), cursor.height());
    return QRect(e->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    QLineEdit* e = Edit();
    return e != nullptr ? e->cursorPositionAt(e->mapFromGlobal(point)) : -1;
  }
  void scrollToSubstring(int start, int end) override {
    QLineEdit* e = Edit();
    if (e == nullptr) return;
    // Moving to the end first and then to the start lets QLineEdit scroll the end into view, then
    // the start, and leaves the cursor at the start.
    e->setCursorPosition(end);
    e->setCursorPosition(start);
  }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return QString();
  }

  // Edits from assistive technology go where typing goes: the field's change event follows.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    QLineEdit* e = Edit();
    // Checked here as well, since a caller may reach replaceText without going through
    // interface_cast.
    if (e == nullptr || e->isReadOnly()) return;
    const QString t = e->text();
    // Offsets are clamped into the text and end is kept at or after start. On "abcdef", replacing
    // (4, 2) with "X" makes end 4 and gives "abcdXef".
    start = std::clamp(start, 0, static_cast<int>(t.size()));
    end = std::clamp(end, start, static_cast<int>(t.size()));
    e->setText(t.left(start) + text + t.mid(end));
  }

  QVariant currentValue() const override { return Number(&TAccessibleValue::current); }
  QVariant maximumValue() const override { return Number(&TAccessibleValue::maximum); }
  QVariant minimumValue() const override { return Number(&TAccessibleValue::minimum); }
  QVariant minimumStepSize() const override { return Number(&TAccessibleValue::step); }
  void setCurrentValue(const QVariant& value) override {
    bool ok = false;
    // A value that is not an integer is ignored, as is any value for a detached or disabled field.
    // The control sets the value through SafeCall.
    const int v = value.toInt(&ok);
    TControl* c = Control();
    if (!ok || c == nullptr || !c->Enabled()) return;
    SafeCall([c, v] { c->SetAccessibleValue(v); });
  }

 private:
  QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(object()); }
  QString Text() const {
    QLineEdit* e = Edit();
    return e != nullptr ? e->text() : QString();
  }
  bool ReadOnly() const {
    QLineEdit* e = Edit();
    return e == nullptr || e->isReadOnly();
  }
  TControl* Control() const {
    // Checked first so that a line edit being taken down gets no control.
    if (Edit() == nullptr) return nullptr;
    const auto it = Fields().find(object());
    return it != Fields().end() ? it->second : nullptr;
  }
  bool Value(TAccessibleValue& v) const {
    TControl* c = Control();
    return c != nullptr && c->AccessibleValue(v);
  }
  // The member pointer picks which part to return, for example &TAccessibleValue::maximum; the
  // QVariant is empty when the control reports no value.
  QVariant Number(int TAccessibleValue::*part) const {
    TAccessibleValue v;
    return Value(v) ? QVariant(v.*part) : QVariant();
  }
};

// Qt may ask for an object that is being taken down and is no line edit any more: it gets nothing.
QAccessibleInterface* Factory(const QString&, QObject* object) {
  if (Fields().count(object) != 0)
    if (auto* e = qobject_cast<QLineEdit*>(object)) return new FieldAccessible(e);
  return nullptr;
}

void InstallFactory() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

}  // namespace

void RegisterAccessibleField(QWidget* lineEdit, TControl* control) {
  auto* edit = qobject_cast<QLineEdit*>(lineEdit);
  // Anything that is not a line edit is silently left unregistered.
  if (edit == nullptr) return;
  InstallFactory();
  Fields()[edit] = control;
  QObject::connect(edit, &QObject::destroyed, [edit] { Fields().erase(edit); });
  // Whichever of the edit and the control goes first removes the entry, and the other's removal
  // then finds nothing.
  control->SubscribeDestroy([edit](TComponent*) { Fields().erase(edit); });
  // Every change of the text is a change of the number, typed, stepped or set.
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
    if (!QAccessible::isActive()) return;
    const auto it = Fields().find(edit);
    TAccessibleValue v;
    // An erased entry, or a control that reports no value, announces nothing.
    if (it == Fields().end() || !it->second->AccessibleValue(v)) return;
    QAccessibleValueChangeEvent event(edit, v.current);
    QAccessible::updateAccessibility(&event);
  });
}
