// What the X server holds as the window's shape: after every change the ticker sends (a blinking
// cursor, a gliding text, typing), it is exactly the shape the window keeps.
#include "tests/desktop/desktop.h"
#include "tests/desktop/xshape.h"

#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace desktop;
using xshape::Settle;

namespace {

// The window's bounding shape as the server has it, in its device pixels.
QRegion ServerShape(QWidget* window) {
  return xshape::ServerShape(static_cast<xcb_window_t>(window->winId()), XCB_SHAPE_SK_BOUNDING);
}

}  // namespace

class ServerShapeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void cleanup() { form.reset(); }
  void followsEveryChange();

 private:
  std::unique_ptr<TForm1> form;
};

void ServerShapeTest::followsEveryChange() {
  form = ShowForm(true);
  if (form->SeeThroughPath() != TSeeThroughPath::Shape)
    QSKIP("a compositing manager runs: the window takes its alpha path");
  QWidget* window = form->Window();
  QTRY_COMPARE(ServerShape(window), form->ColorKeyMask());
  // Standing, the text cursor blinking at the end of the text field; then gliding; then a new
  // text typed. Looked at many times, between the ticks and blinks.
  form->UdSebes->SetPosition(0);
  form->EdSzoveg->LineEdit()->setFocus();
  form->EdSzoveg->LineEdit()->end(false);
  auto lookOver = [&](int ms) {
    QElapsedTimer t;
    t.start();
    int looks = 0;
    while (t.elapsed() < ms) {
      Spin(37);
      Settle();
      QCOMPARE(ServerShape(window), form->ColorKeyMask());
      ++looks;
    }
    QVERIFY(looks > 10);
  };
  lookOver(2000);
  form->UdSebes->SetPosition(-5);
  lookOver(1000);
  QTest::keyClicks(form->EdSzoveg->LineEdit(), QStringLiteral(" hir"));
  lookOver(500);
}

QTEST_MAIN(ServerShapeTest)
#include "test_servershape.moc"
