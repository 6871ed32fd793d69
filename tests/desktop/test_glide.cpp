// The gliding text on the shape path, kept on the X server: after every change of its place or
// look the screen shows exactly what the label paints, at its place, with the desktop through its
// holes and the settings drawn over it; and when the glide cannot go on (the form's background
// is no longer the key colour) Qt paints the text again.
#include "tests/desktop/desktop.h"

#include <QPainter>

using namespace desktop;

namespace {

// The label painted alone, as the form would paint it, over transparency.
QImage LabelPicture(TLabel* label) {
  QImage image(label->BoundsRect().size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  label->Paint(p);
  return image;
}

// Where the screen differs from the label's own picture inside `clientArea` (client pixels):
// a painted pixel must show in its colour, an unpainted one the desktop. Empty when none does.
QString Differences(const TForm1& form, TLabel* label, const QRect& clientArea) {
  const QImage picture = LabelPicture(label).convertToFormat(QImage::Format_ARGB32);
  const QImage shot = GrabScreen();
  const QRect box = label->BoundsRect().intersected(clientArea);
  int wrong = 0, painted = 0;
  QPoint first(-1, -1);
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb want = picture.pixel(x - label->Left(), y - label->Top());
      const QRgb got = shot.pixel(OnScreen(form, QPoint(x, y))) & 0xFFFFFFu;
      const bool ok = qAlpha(want) == 0 ? got == kBlue : got == (want & 0xFFFFFFu);
      painted += qAlpha(want) != 0 ? 1 : 0;
      if (!ok && wrong++ == 0) first = QPoint(x, y);
    }
  if (painted < 100) return QStringLiteral("only %1 painted pixels in the label").arg(painted);
  if (wrong == 0) return QString();
  return QStringLiteral("%1 of %2 pixels differ, the first at %3,%4")
      .arg(wrong)
      .arg(box.width() * box.height())
      .arg(first.x())
      .arg(first.y());
}

}  // namespace

class GlideTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init();
  void cleanup() {
    form.reset();
    PointerAway();
  }
  void showsWhatTheLabelPaints_data();
  void showsWhatTheLabelPaints();
  void qtPaintsTheTextAgainWhenTheGlideStops();

 private:
  std::unique_ptr<TForm1> form;
};

void GlideTest::init() {
  form = ShowForm();
  if (form->SeeThroughPath() != TSeeThroughPath::Shape)
    QSKIP("a compositing manager runs: the window takes its alpha path");
  // No text cursor blinks: its repaints would hide a text not painted again after Qt's.
  if (QWidget* focused = form->Window()->focusWidget()) focused->clearFocus();
  // In the clear below the settings, moved once: it glides from here on.
  form->LabHir->SetLeft(30);
  form->LabHir->SetTop(110);
  form->LabHir->SetLeft(25);
}

void GlideTest::showsWhatTheLabelPaints_data() {
  QTest::addColumn<QString>("change");
  QTest::newRow("moved") << "moved";
  QTest::newRow("moved by a whole width") << "far";
  QTest::newRow("new caption") << "caption";
  QTest::newRow("new colour") << "colour";
  QTest::newRow("greyed, as a standing text blinks") << "greyed";
  QTest::newRow("greyed and back") << "ungreyed";
  QTest::newRow("struck through") << "struck";
  QTest::newRow("bigger") << "bigger";
  QTest::newRow("half out of the window on the left") << "left";
  QTest::newRow("beneath the settings, their lines over it") << "beneath";
  QTest::newRow("the client area repainted by Qt") << "repaint";
  QTest::newRow("the client area repainted by Qt, seen before the text is copied again")
      << "repaint now";
  QTest::newRow("beneath the settings, repainted by Qt") << "beneath repaint";
}

void GlideTest::showsWhatTheLabelPaints() {
  QFETCH(QString, change);
  TLabel* label = form->LabHir;
  QRect area(0, 0, form->ClientWidth(), form->ClientHeight());
  if (change == "moved") {
    label->SetLeft(label->Left() - 5);
  } else if (change == "far") {
    label->SetLeft(label->Left() + 40);
    label->SetTop(label->Top() + 40);
  } else if (change == "caption") {
    label->SetCaption(QStringLiteral("Új hír: minden rendben"));
  } else if (change == "colour") {
    label->Font()->SetColor(RGBColor(200, 30, 30));
  } else if (change == "greyed" || change == "ungreyed") {
    label->SetEnabled(false);
    if (change == "ungreyed") {
      QVERIFY(WaitUntil([&] { return Differences(*form, label, area).isEmpty(); }));
      label->SetEnabled(true);
    }
  } else if (change == "struck") {
    label->Font()->SetStyle(label->Font()->Style() + TFontStyle::fsStrikeOut);
  } else if (change == "bigger") {
    label->Font()->SetSize(40);
  } else if (change == "left") {
    label->SetLeft(-label->Width() / 2);
  } else if (change == "repaint") {
    // The client area itself: the window's own repaint leaves its opaque children be.
    QVERIFY(WaitUntil([&] { return Differences(*form, label, area).isEmpty(); }));
    form->ClientWidget()->update();
  } else if (change == "repaint now") {
    // Qt paints and shows its picture at once, and the screen is read before the event loop
    // comes round: what Qt showed holds the text already.
    QVERIFY(WaitUntil([&] { return Differences(*form, label, area).isEmpty(); }));
    form->ClientWidget()->repaint();
    QCOMPARE(Differences(*form, label, area), QString());
  } else if (change.startsWith("beneath")) {
    // Only beside the text field (which lies above and hides it) and clear of the bevel's lines
    // and the buttons, which must stay drawn over it: there they are looked at below.
    label->SetLeft(-10);
    label->SetTop(12);
    area = QRect(215, 0, form->ClientWidth() - 215, form->ClientHeight());
    if (change.endsWith("repaint")) {
      QVERIFY(WaitUntil([&] { return Differences(*form, label, area).isEmpty(); }));
      form->ClientWidget()->update();
    }
  }
  QString diff;
  QVERIFY2(WaitUntil([&] { return (diff = Differences(*form, label, area)).isEmpty(); }),
           qPrintable(diff));
  if (change.startsWith("beneath")) {
    // The bevel's etched line at the panel's left edge is drawn over the text.
    const QImage shot = GrabScreen();
    for (int y = 14; y < 40; y += 5)
      QCOMPARE(shot.pixel(OnScreen(*form, QPoint(1, y))) & 0xFFFFFFu,
               ColorToQColor(clBtnShadow).rgb() & 0xFFFFFFu);
  }
  // It stays so: nothing repaints over it a moment later.
  Spin(300);
  QCOMPARE(Differences(*form, label, area), QString());
}

void GlideTest::qtPaintsTheTextAgainWhenTheGlideStops() {
  TLabel* label = form->LabHir;
  const QRect area(0, 0, form->ClientWidth(), form->ClientHeight());
  QVERIFY(WaitUntil([&] { return Differences(*form, label, area).isEmpty(); }));
  // A form colour other than the key: the text's old places would need a repaint, so Qt paints
  // the text again, over the form's colour.
  form->SetColor(clBtnFace);
  label->SetLeft(label->Left() - 5);
  const QRgb face = ColorToQColor(clBtnFace).rgb() & 0xFFFFFFu;
  QVERIFY(WaitUntil([&] {
    const QImage shot = GrabScreen();
    return (shot.pixel(OnScreen(*form, QPoint(form->ClientWidth() - 3, form->ClientHeight() - 3))) &
            0xFFFFFFu) == face;
  }));
  const QImage picture = LabelPicture(label).convertToFormat(QImage::Format_ARGB32);
  QImage shot;
  int painted = 0, wrong = 0;
  QVERIFY(WaitUntil([&] {
    shot = GrabScreen();
    painted = wrong = 0;
    const QRect box = label->BoundsRect().intersected(area);
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QRgb want = picture.pixel(x - label->Left(), y - label->Top());
        if (qAlpha(want) == 0) continue;
        ++painted;
        wrong += (shot.pixel(OnScreen(*form, QPoint(x, y))) & 0xFFFFFFu) != (want & 0xFFFFFFu);
      }
    return painted > 100 && wrong == 0;
  }));
}

QTEST_MAIN(GlideTest)
#include "test_glide.moc"
