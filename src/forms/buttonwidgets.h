#pragma once
// The Qt push button behind a TBitBtn.

#include <QPushButton>

class TBitBtn;

class GlyphPushButton : public QPushButton {
  Q_OBJECT
 public:
  explicit GlyphPushButton(TBitBtn* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TBitBtn* owner_;
};
