// What the X server holds as the window's shape: after every change the ticker sends (a blinking
// cursor, a gliding text, typing), it is exactly the shape the window keeps; and the window
// manager's frame round it has taken the same shape at once, not only once the window manager
// has copied it.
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

// The window's top-level ancestor (the window manager's frame) and the window's place in it.
std::pair<xcb_window_t, QPoint> Frame(xcb_window_t window) {
  xcb_connection_t* c = xshape::X();
  xcb_window_t top = window;
  for (int depth = 0; depth < 16; ++depth) {
    const auto tree = xcb::Hold(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
    if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) break;
    top = tree->parent;
  }
  const auto at = xcb::Hold(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, top, 0, 0), nullptr));
  return {top, at ? QPoint(at->dst_x, at->dst_y) : QPoint()};
}

// Holds the X server for this program alone: no other client, the window manager included, is
// served until it is let go.
struct ServerHeld {
  ServerHeld() {
    xcb_grab_server(xshape::X());
    xcb_flush(xshape::X());
  }
  ~ServerHeld() {
    xcb_ungrab_server(xshape::X());
    xcb_flush(xshape::X());
  }
};

}  // namespace

class ServerShapeTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void cleanup() { form.reset(); }
  void followsEveryChange();
  void frameTakesTheShapeAtOnce_data();
  void frameTakesTheShapeAtOnce();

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

void ServerShapeTest::frameTakesTheShapeAtOnce_data() {
  QTest::addColumn<bool>("gliding");
  QTest::newRow("a caption painted by Qt") << false;
  QTest::newRow("the gliding text moved on the server") << true;
}

void ServerShapeTest::frameTakesTheShapeAtOnce() {
  QFETCH(bool, gliding);
  form = ShowForm();
  if (form->SeeThroughPath() != TSeeThroughPath::Shape)
    QSKIP("a compositing manager runs: the window takes its alpha path");
  QWidget* window = form->Window();
  const auto id = static_cast<xcb_window_t>(window->winId());
  const std::pair<xcb_window_t, QPoint> framed = Frame(id);
  const xcb_window_t frame = framed.first;
  const QPoint at = framed.second;
  if (frame == id) QSKIP("no window manager frames the window");
  // The frame's shape where the window lies, in the window's device pixels.
  const QRect inFrame(at, window->size());
  auto frameShape = [&] {
    return xshape::ServerShape(frame, XCB_SHAPE_SK_BOUNDING).intersected(inFrame).translated(-at);
  };
  QTRY_COMPARE(frameShape(), ServerShape(window));
  if (gliding) {
    form->LabHir->SetLeft(form->LabHir->Left() - 5);  // from here on it glides on the server
    QTRY_COMPARE(frameShape(), ServerShape(window));
  }
  const QRegion before = ServerShape(window);
  {
    // The window manager is held off: whatever the frame holds now, the program gave it.
    ServerHeld held;
    if (gliding) {
      form->LabHir->SetLeft(form->LabHir->Left() - 40);
    } else {
      form->LabHir->SetCaption(QStringLiteral("Új hír"));
    }
    QTRY_VERIFY(ServerShape(window) != before);
    QCOMPARE(frameShape(), ServerShape(window));
  }
}

QTEST_MAIN(ServerShapeTest)
#include "test_servershape.moc"
