#include "spinedit.h"

#include "field_p.h"
#include "translation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

// The box behind a spin edit: a frame around the field and its two arrows.
class SpinEditBox : public QWidget {
 public:
  bool flat = true;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(flat ? QColor(0, 0, 0) : QColor(128, 128, 128));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

namespace {
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
}  // namespace

bool ParseSpinText(const QString& text, int& value) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
             (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  if (i >= n) return false;
  // Decimal numbers must fit a signed 32-bit value; hexadecimal ones may use all 32 bits.
  unsigned long long magnitude = 0;
  const unsigned long long limit = base == 16 ? 0xFFFFFFFFull : 0x80000000ull;
  for (; i < n; ++i) {
    const int d = base == 16 ? HexDigit(text[i].unicode())
                             : (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')
                                    ? text[i].unicode() - u'0'
                                    : -1);
    if (d < 0) return false;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (magnitude > limit) return false;
  }
  long long v;
  if (base == 16) {
    v = static_cast<long long>(static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude)));
    if (negative) v = -v;
  } else {
    v = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  }
  if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
    return false;
  value = static_cast<int>(v);
  return true;
}

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomField(AOwner), box_(new SpinEditBox) {
  auto* row = new QHBoxLayout(box_);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(0);
  Edit()->setParent(box_);
  row->addWidget(Edit(), 1);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  up_ = MakeArrowButton(box_, Qt::UpArrow, [this] { Step(+1); });
  down_ = MakeArrowButton(box_, Qt::DownArrow, [this] { Step(-1); });
  up_->setAccessibleName(Language().arrowMore);
  down_->setAccessibleName(Language().arrowLess);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedWidth(13);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    arrows->addWidget(b);
  }
  row->addLayout(arrows);
  box_->setFocusProxy(Edit());
  SetWidget(box_);
  // The field's colour is the text's background alone: the arrows are buttons, in the buttons'
  // colours, as the up-down control's are. (A style shades a button's outline from the colours
  // round it, which would be the field's; the key colour's, in a see-through window.)
  ApplyLook();

  SetArrowKeyStep([this](int direction) { Step(direction); });
  Edit()->KeyFilter = [](QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == 0) {
      // Enter in the box is nobody's: it only beeps.
      QApplication::beep();
      return true;
    }
    const QString t = e->text();
    if (t.isEmpty() || t.at(0).unicode() < 0x20 || t.at(0).unicode() == 0x7F) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    // Typing accepts digits, signs and the decimal separator only.
    const QChar c = t.at(0);
    const QString decimal = QLocale().decimalPoint();
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') ||
        c == QLatin1Char('-') || decimal.contains(c))
      return false;
    QApplication::beep();
    return true;
  };
}

int TSpinEdit::Value() const {
  int v = 0;
  return ParseSpinText(Text(), v) ? v : minValue_;
}

void TSpinEdit::SetValue(int value) {
  SetText(QString::number(value));
}

void TSpinEdit::Step(int direction) {
  long long next = static_cast<long long>(Value()) + static_cast<long long>(direction) * increment_;
  if (next > maxValue_) next = maxValue_;
  if (next < minValue_) next = minValue_;
  SetValue(static_cast<int>(next));
}

void TSpinEdit::WindowFocusChanged() {
  // The focus has left the box once the window's focus is on another control. While another
  // window is active, or the box's own context menu is open, the box keeps the window's focus and
  // the number stands as typed. A click that moves the focus before the window is activated sends
  // the box no focus-out, so the window's focus is what is looked at.
  const bool has = Focused();
  if (hadFocus_ && !has) SafeCall([this] { FocusLeft(); });
  hadFocus_ = has;
}

bool TSpinEdit::AccessibleValue(TAccessibleValue& value) const {
  value = {Value(), minValue_, maxValue_, increment_};
  return true;
}

void TSpinEdit::SetAccessibleValue(int value) {
  SetValue(std::clamp(value, minValue_, std::max(minValue_, maxValue_)));
}

void TSpinEdit::FocusLeft() {
  // A number outside the range becomes the nearer bound; unreadable text is left as it is.
  int v = 0;
  if (!ParseSpinText(Text(), v)) return;
  if (v < minValue_)
    SetValue(minValue_);
  else if (v > maxValue_)
    SetValue(maxValue_);
}

void TSpinEdit::SetCtl3D(bool on) {
  box_->flat = !on;
  box_->update();
}
