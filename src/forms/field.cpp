#include "field.h"

#include "field_p.h"

#include "accessiblefield_p.h"
#include "translation.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <utility>

namespace {
// Qt's own history, which nothing undoes through, is emptied once it holds this many records.
constexpr qsizetype kToolkitRecords = 4096;
}  // namespace

// Qt's line edit records every change since its text was last set, a record per character typed
// or removed, and never lets go of them: a ticker whose text is changed every few seconds for
// weeks would grow by that history alone. The field keeps its own history of whole steps instead
// (TUndoHistory), and now and then empties Qt's. Emptying it means setting the text again, which a
// screen reader hears as the text replaced, so it is done seldom rather than per change.
FieldLineEdit::FieldLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // Qt reports a typed change as edited, then as changed; one set by the program only as changed.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { Edited(t); });
  connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { TextChanged(t); });
  // The cursor moved, or text selected, other than by an edit: the next edit is a step of its own.
  connect(this, &QLineEdit::cursorPositionChanged, this, [this](int, int now) {
    if (!applying_) history_.CursorMoved(text(), now);
  });
  connect(this, &QLineEdit::selectionChanged, this, [this] {
    if (!applying_ && hasSelectedText()) history_.Selected(text());
  });
}

void FieldLineEdit::Edited(const QString& text) {
  if (applying_) return;
  // Qt keeps about a record for each character this edit removed or added.
  toolkitRecords_ += history_.Edited(text, cursorPosition());
  if (toolkitRecords_ > kToolkitRecords && !forgetScheduled_) {
    forgetScheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { ForgetToolkitHistory(); }, Qt::QueuedConnection);
  }
}

void FieldLineEdit::TextChanged(const QString& text) {
  if (applying_ || text == history_.Text()) return;
  // Set by the program: as with Qt's own history, what came before can no longer be undone.
  history_.Reset(text, cursorPosition());
  toolkitRecords_ = 0;  // setText emptied Qt's history too
}

void FieldLineEdit::ForgetToolkitHistory() {
  forgetScheduled_ = false;
  // Setting the text would throw away what an input method is composing; the next edit asks
  // again.
  if (composing_) return;
  toolkitRecords_ = 0;
  if (!isUndoAvailable() && !isRedoAvailable()) return;
  // The same text set again empties Qt's history and raises no change; cursor and selection are
  // put back as they were.
  const int cursor = cursorPosition();
  const int start = selectionStart();
  const int length = selectionLength();
  applying_ = true;
  setText(text());
  if (start >= 0 && length > 0) {
    if (cursor == start)
      setSelection(start + length, -length);
    else
      setSelection(start, length);
  } else {
    setCursorPosition(cursor);
  }
  applying_ = false;
}

void FieldLineEdit::Show(const TUndoHistory::Result& result) {
  // The change reaches the field's owner as any change of its text does.
  applying_ = true;
  setText(result.text);
  if (result.selectionLength > 0)
    setSelection(result.selectionStart, result.selectionLength);
  else
    setCursorPosition(result.cursor);
  applying_ = false;
  toolkitRecords_ = 0;
}

void FieldLineEdit::Undo() {
  if (isReadOnly()) return;
  if (const auto result = history_.Undo()) Show(*result);
}

void FieldLineEdit::Redo() {
  if (isReadOnly()) return;
  if (const auto result = history_.Redo()) Show(*result);
}

void FieldLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's texts in the program's language, loaded when first needed rather than at start-up.
  UseToolkitTranslation();
  QMenu* menu = createStandardContextMenu();
  if (menu == nullptr) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Qt's menu undoes through Qt's history; its undo and redo take the field's own instead.
  for (QAction* action : menu->actions()) {
    const bool undo = action->text().startsWith(QLineEdit::tr("&Undo"));
    const bool redo = action->text().startsWith(QLineEdit::tr("&Redo"));
    if (!undo && !redo) continue;
    QObject::disconnect(action, &QAction::triggered, this, nullptr);
    action->setEnabled(!isReadOnly() && (undo ? CanUndo() : CanRedo()));
    connect(action, &QAction::triggered, this, [this, undo] { undo ? Undo() : Redo(); });
  }
  menu->popup(event->globalPos());
}

void FieldLineEdit::SetBevels(int outer, int inner) {
  outer_ = outer;
  inner_ = inner;
  const int m = (outer_ != 0 ? 1 : 0) + (inner_ != 0 ? 1 : 0);
  setTextMargins(m + 1, m, m, m);
  update();
}

void FieldLineEdit::paintEvent(QPaintEvent* event) {
  // A see-through background (the key colour where the window's alpha channel shows it) is a
  // hole through the window, as the key colour is: it replaces what the client area drew
  // beneath (the label passing behind the field) instead of being blended over it.
  if (palette().color(QPalette::Base).alpha() == 0) {
    QPainter clear(this);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    clear.fillRect(event->rect(), Qt::transparent);
  }
  QLineEdit::paintEvent(event);
  QPainter p(this);
  auto ring = [&](int inset, int cut) {
    if (cut == 0) return;
    DrawEdge(p, rect().adjusted(inset, inset, -inset - 1, -inset - 1),
             cut == 2 ? TEdgeCut::Raised : TEdgeCut::Lowered);
  };
  ring(0, outer_);
  ring(outer_ != 0 ? 1 : 0, inner_);
}

void FieldLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
    event->matches(QKeySequence::Undo) ? Undo() : Redo();
    return;
  }
  if (ArrowStep && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    const int direction = event->key() == Qt::Key_Up ? +1 : -1;
    SafeCall([this, direction] { ArrowStep(direction); });
    return;
  }
  if (KeyFilter && KeyFilter(event)) return;
  QLineEdit::keyPressEvent(event);
}

void FieldLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  composing_ = !event->preeditString().isEmpty();
  QLineEdit::inputMethodEvent(event);
}

void FieldLineEdit::focusOutEvent(QFocusEvent* event) {
  history_.EndStep();
  QLineEdit::focusOutEvent(event);
}

QToolButton* MakeArrowButton(QWidget* parent, Qt::ArrowType arrow, std::function<void()> step) {
  auto* b = new QToolButton(parent);
  b->setArrowType(arrow);
  b->setAutoRepeat(true);
  b->setAutoRepeatDelay(400);
  b->setAutoRepeatInterval(100);
  b->setFocusPolicy(Qt::NoFocus);
  QObject::connect(b, &QToolButton::clicked, b, [step = std::move(step)] { SafeCall(step); });
  return b;
}

// ---------------------------------------------------------------------------------------------

TCustomField::TCustomField(TComponent* AOwner) : TWinControl(AOwner) {
  auto* edit = new FieldLineEdit;
  edit_ = edit;
  font_.OnChange = [this] { ApplyLook(); };
  RegisterAccessibleField(edit, this);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this] {
    // Typing, pasting, undo: Qt entered here, so an error goes to the error sink.
    if (settingText_ || Loading()) return;
    SafeCall([this] { Raise(OnChange); });
  });
}

TCustomField::~TCustomField() {
  // A focused field loses the focus while its widget is taken down, after the derived control is
  // gone: nothing of the control may run then.
  FieldLineEdit* edit = Edit();
  if (edit == nullptr) return;
  edit->ArrowStep = nullptr;
  edit->KeyFilter = nullptr;
}

FieldLineEdit* TCustomField::Edit() const {
  return static_cast<FieldLineEdit*>(edit_.data());
}

QLineEdit* TCustomField::LineEdit() const {
  return Edit();
}

QString TCustomField::Text() const {
  return Edit()->text();
}

void TCustomField::SetText(const QString& text) {
  FieldLineEdit* edit = Edit();
  const QString before = edit->text();
  if (text == before) return;
  settingText_ = true;
  edit->setText(text);
  settingText_ = false;
  // A text beyond the field's limit is cut to it, which may leave the field as it was.
  if (edit->text() == before) return;
  if (!Loading()) Raise(OnChange);
}

void TCustomField::SetColor(TColor color) {
  color_ = color;
  ApplyLook();
}

TAccessibleRole TCustomField::AccessibleRole() const {
  TAccessibleValue v;
  return AccessibleValue(v) ? TAccessibleRole::SpinBox : TAccessibleRole::EditableText;
}

bool TCustomField::AccessibleValue(TAccessibleValue& value) const {
  return valueSource_ != nullptr && valueSource_->AccessibleValue(value);
}

void TCustomField::SetAccessibleValue(int value) {
  if (valueSource_ != nullptr) valueSource_->SetAccessibleValue(value);
}

void TCustomField::SetArrowKeyStep(std::function<void(int direction)> step) {
  Edit()->ArrowStep = std::move(step);
}

void TCustomField::Loaded() {
  TWinControl::Loaded();
  ApplyLook();
}

void TCustomField::ApplyLook() {
  FieldLineEdit* edit = Edit();
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Base, PaintColor(color_));
  pal.setColor(QPalette::Text, PaintColor(font_.Color()));
  edit->setPalette(pal);
  // While the layout is read the font is set once, when it is complete: every font on the way
  // (the default one, then each setting of the layout) would cost Qt a font of its own.
  if (!Loading()) edit->setFont(font_.ToQFont());
}
