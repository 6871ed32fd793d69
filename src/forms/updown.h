#pragma once
// Up-down arrows bound to a text field: the field shows the position, the arrows step it.

#include "control.h"

#include <cstdint>

class TCustomField;
class QBoxLayout;
class QToolButton;

enum class TUDOrientation { udVertical, udHorizontal };

class TUpDown : public TWinControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;

  TCustomField* Associate() const { return associate_; }
  void SetAssociate(TCustomField* field);
  std::int16_t Min() const { return min_; }
  void SetMin(std::int16_t min) { min_ = min; }
  std::int16_t Max() const { return max_; }
  void SetMax(std::int16_t max) { max_ = max; }
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }
  bool Wrap() const { return wrap_; }
  void SetWrap(bool wrap) { wrap_ = wrap; }
  bool ArrowKeys() const { return arrowKeys_; }
  void SetArrowKeys(bool on);
  TUDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TUDOrientation orientation);

  // Read from the field's text each time. A whole number counts, kept within Min..Max; text that
  // is no whole number (empty, a lone sign, letters) leaves the position it had.
  std::int16_t Position();
  // The position last read or written does nothing; any other value is written into the field as
  // decimal text, unclamped, which raises the field's change event before this returns.
  void SetPosition(std::int16_t position);

  // One arrow step up (+1) or down (-1), within Min..Max.
  void Step(int direction);

 private:
  void UpdateArrowKeys();

  TGuardedPtr<TCustomField> associate_;
  std::int16_t min_ = 0;
  std::int16_t max_ = 100;
  std::int16_t position_ = 0;
  int increment_ = 1;
  bool wrap_ = false;
  bool arrowKeys_ = true;
  TUDOrientation orientation_ = TUDOrientation::udVertical;
  QToolButton* less_;
  QToolButton* more_;
  QBoxLayout* layout_;
};

// How the up-down control reads a field's text: true with the value for a whole number (blanks
// around it and one sign allowed), clamped to min..max; false for anything else.
bool ParseUpDownText(const QString& text, int min, int max, int& value);
