// What the X server holds as the window's shape: after every change the ticker sends (a blinking
// cursor, a gliding text, typing), it is exactly the shape the window keeps.
#include "tests/desktop/desktop.h"

#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>

using namespace desktop;

namespace {

// The window's bounding shape as the server has it, in its device pixels.
QRegion ServerShape(QWidget* window) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11->connection();
  xcb_shape_get_rectangles_reply_t* reply = xcb_shape_get_rectangles_reply(
      c,
      xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window->winId()),
                               XCB_SHAPE_SK_BOUNDING),
      nullptr);
  QRegion region;
  if (reply == nullptr) return region;
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
  for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply); ++i)
    region += QRect(r[i].x, r[i].y, r[i].width, r[i].height);
  std::free(reply);
  return region;
}

// Lets the repaints and the shape update they cause run.
void Drain() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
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
      Drain();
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
