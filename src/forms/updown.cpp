/*
 * Binds two arrow buttons to a text field that stores the position as its text; position_ only
 * remembers the value last read or written. Reads go through ParseUpDownText, which accepts a
 * signed whole number and clamps it. Writes put decimal text back into the field. The buttons, the
 * field's arrow keys (through a callback handed to the field) and accessibility requests all end
 * in Step or SetPosition. SetAssociate and the destructor hook and unhook the field.
 */
#include "updown.h"

#include "field.h"
#include "field_p.h"
#include "translation.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

bool ParseUpDownText(const QString& text, int min, int max, int& value) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
    negative = t[i] == QLatin1Char('-');
    ++i;
  }
  if (i >= t.size()) return false;
  long long magnitude = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return false;
    // Past any position the control can hold the exact number no longer matters.
    if (magnitude < 1000000) magnitude = magnitude * 10 + (c - u'0');
  }
  long long v = negative ? -magnitude : magnitude;
  // For example, "  -42 " with min 0 and max 100 parses to -42 and comes back as 0 with true; "+"
  // alone fails at the emptiness check above.
  if (v < min) v = min;
  if (v > max) v = max;
  value = static_cast<int>(v);
  return true;
}

TUpDown::TUpDown(TComponent* AOwner) : TWinControl(AOwner) {
  auto* box = new QWidget;
  box->setFocusPolicy(Qt::NoFocus);
  less_ = MakeArrowButton(box, Qt::DownArrow, [this] { Step(-1); });
  more_ = MakeArrowButton(box, Qt::UpArrow, [this] { Step(+1); });
  // Bottom to top puts less_, added first, below more_; SetOrientation turns this left to right
  // for the horizontal case.
  layout_ = new QBoxLayout(QBoxLayout::BottomToTop, box);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  for (QToolButton* b : {less_, more_}) {
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout_->addWidget(b);
  }
  SetWidget(box);
  SetTabStop(false);
  SetOrientation(TUDOrientation::udVertical);
}

void TUpDown::SetOrientation(TUDOrientation orientation) {
  orientation_ = orientation;
  if (orientation == TUDOrientation::udHorizontal) {
    // Side by side: the left arrow decreases, the right one increases.
    less_->setArrowType(Qt::LeftArrow);
    more_->setArrowType(Qt::RightArrow);
    less_->setAccessibleName(Language().arrowLeft);
    more_->setAccessibleName(Language().arrowRight);
    layout_->setDirection(QBoxLayout::LeftToRight);
  } else {
    less_->setArrowType(Qt::DownArrow);
    more_->setArrowType(Qt::UpArrow);
    less_->setAccessibleName(Language().arrowLess);
    more_->setAccessibleName(Language().arrowMore);
    layout_->setDirection(QBoxLayout::BottomToTop);
  }
}

TUpDown::~TUpDown() {
  // Unhooks the field so it no longer calls Step or asks this control for its value once the
  // control is gone.
  if (associate_ == nullptr) return;
  associate_->SetArrowKeyStep(nullptr);
  associate_->SetAccessibleValueSource(nullptr);
}

void TUpDown::SetAssociate(TCustomField* field) {
  if (associate_ != nullptr) {
    associate_->SetArrowKeyStep(nullptr);
    associate_->SetAccessibleValueSource(nullptr);
  }
  associate_ = field;
  if (associate_ == nullptr) return;
  associate_->SetAccessibleValueSource(this);
  int v = 0;
  if (ParseUpDownText(associate_->Text(), min_, max_, v)) position_ = static_cast<std::int16_t>(v);
  UpdateArrowKeys();
}

void TUpDown::SetArrowKeys(bool on) {
  arrowKeys_ = on;
  UpdateArrowKeys();
}

void TUpDown::UpdateArrowKeys() {
  if (associate_ == nullptr) return;
  if (arrowKeys_) {
    associate_->SetArrowKeyStep([this](int direction) { Step(direction); });
  } else {
    associate_->SetArrowKeyStep(nullptr);
  }
}

std::int16_t TUpDown::Position() {
  if (associate_ != nullptr) {
    int v = 0;
    if (ParseUpDownText(associate_->Text(), min_, max_, v))
      position_ = static_cast<std::int16_t>(v);
  }
  return position_;
}

void TUpDown::SetPosition(std::int16_t position) {
  if (position == position_) return;
  position_ = position;
  if (associate_ != nullptr) associate_->SetText(QString::number(position_));
}

void TUpDown::Step(int direction) {
  const int current = Position();
  int next = current + direction * increment_;
  // With Min 0, Max 100 and Increment 5 at 98, a step up gives 103: Wrap makes it 0, otherwise
  // 100. At 100 without Wrap, next equals current and nothing is written.
  if (next > max_) next = wrap_ ? min_ : max_;
  if (next < min_) next = wrap_ ? max_ : min_;
  if (next == current) return;
  position_ = static_cast<std::int16_t>(next);
  if (associate_ != nullptr) associate_->SetText(QString::number(position_));
}

bool TUpDown::AccessibleValue(TAccessibleValue& value) const {
  int v = position_;
  // The method is const, so parsed text only fills value and leaves position_ alone; text that
  // does not parse reports position_.
  if (associate_ != nullptr) ParseUpDownText(associate_->Text(), min_, max_, v);
  value = {v, min_, max_, increment_};
  return true;
}

void TUpDown::SetAccessibleValue(int value) {
  // max(min_, max_) keeps the clamp's lower bound at or below its upper one even when Max is set
  // below Min, which std::clamp requires.
  SetPosition(static_cast<std::int16_t>(std::clamp<int>(value, min_, std::max(min_, max_))));
}
