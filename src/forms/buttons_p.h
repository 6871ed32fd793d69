#pragma once
// The Qt push button behind a TBitBtn: it paints the picture and the default frame, and clicks
// its button on Enter.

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
