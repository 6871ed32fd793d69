// The ticker while nobody sees its window (covered by another window, or minimised): the label
// goes on moving by the timer, and once the window is seen again the screen shows the text at
// the label's place then, none where it was, and nothing near the key colour. On the shape path
// (openbox alone) and, with HIRFUT_COMPOSITOR=xcompmgr, on the alpha path.
#include "forms/seethrough.h"
#include "tests/desktop/desktop.h"
#include "tests/desktop/xshape.h"
#include "tests/harness/xcb.h"

#include <QProcess>

#include <xcb/shape.h>
#include <xcb/xcb.h>

using namespace desktop;

namespace {

// An opaque window over the whole screen, above the ticker, in a colour of its own.
class Cover : public QWidget {
 public:
  Cover() {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xC04040));
    setPalette(p);
    setGeometry(QRect(QPoint(0, 0), kScreen));
  }
};

bool CompositorOwnsTheScreen() {
  xcb_connection_t* c = xcb::Connection();
  const xcb_atom_t atom = c != nullptr ? xcb::Atom(c, "_NET_WM_CM_S0") : XCB_NONE;
  if (atom == XCB_NONE) return false;
  const auto owner =
      xcb::Hold(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr));
  return owner && owner->owner != XCB_NONE;
}

int CountNearKey(const QImage& shot, const QRect& rect) {
  return int(pixels::Count(shot, rect, [](QRgb c, int, int) { return pixels::NearKey(c, 12); }));
}

}  // namespace

class UnseenTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup() {
    cover.reset();
    form.reset();
  }
  void labelMovesAndShowsWhereItIsOnceSeen_data();
  void labelMovesAndShowsWhereItIsOnceSeen();
  void seeThroughCoverLeavesItSeen();

 private:
  std::unique_ptr<QProcess> compositor;
  std::unique_ptr<Cover> cover;
  std::unique_ptr<TForm1> form;
};

void UnseenTest::initTestCase() {
  Application->Initialize();
  if (qEnvironmentVariable("HIRFUT_COMPOSITOR") == QLatin1String("xcompmgr")) {
    compositor = std::make_unique<QProcess>();
    compositor->start(QStringLiteral("xcompmgr"), {});
    QVERIFY(compositor->waitForStarted(5000));
    QVERIFY(WaitUntil(CompositorOwnsTheScreen, 10000));
  }
}

void UnseenTest::cleanupTestCase() {
  if (compositor) harness::Stop(*compositor);
}

void UnseenTest::labelMovesAndShowsWhereItIsOnceSeen_data() {
  QTest::addColumn<bool>("minimise");
  QTest::newRow("covered by another window") << false;
  QTest::newRow("minimised") << true;
}

void UnseenTest::labelMovesAndShowsWhereItIsOnceSeen() {
  QFETCH(bool, minimise);
  form = ShowForm(true);
  QVERIFY(form->Window()->isVisible());
  QCOMPARE(form->SeeThroughPath(), compositor ? TSeeThroughPath::Alpha : TSeeThroughPath::Shape);
  // 4 px to the left every 50 ms.
  form->UdSebes->SetPosition(-4);
  TLabel* label = form->LabHir;
  const QRect client(QPoint(0, 0), QSize(form->ClientWidth(), form->ClientHeight()));
  auto textShows = [&](const QRect& clientRect) {
    return CountDark(GrabScreen(), OnScreen(*form, clientRect.intersected(client))) > 0;
  };
  // Seen first below the settings, where nothing else of the window is dark.
  label->SetLeft(100);
  label->SetTop(80);
  QVERIFY(WaitUntil([&] { return textShows(label->BoundsRect()); }));

  if (minimise) {
    form->Window()->showMinimized();
  } else {
    cover = std::make_unique<Cover>();
    cover->show();
    QVERIFY(QTest::qWaitForWindowExposed(cover.get(), 10000));
  }
  QVERIFY2(WaitUntil([&] { return !form->Seen(); }, 20000), "the window still counts as seen");
  const QRect before = label->BoundsRect();
  // On the shape path the text's moves are the window's shape on the X server: while nobody
  // sees it, none is sent.
  const auto window = static_cast<xcb_window_t>(form->Window()->winId());
  const bool shapePath = form->SeeThroughPath() == TSeeThroughPath::Shape;
  Spin(100);
  const QRegion shape = shapePath ? xshape::ServerShape(window, XCB_SHAPE_SK_BOUNDING) : QRegion();
  // The label goes on by the timer.
  for (int i = 0; i < 3; ++i) {
    const int left = label->Left();
    QVERIFY2(WaitUntil([&] { return label->Left() != left; }, 10000), "the label stood still");
  }
  if (shapePath)
    QVERIFY2(xshape::ServerShape(window, XCB_SHAPE_SK_BOUNDING) == shape,
             "the window's shape followed the text while nobody saw it");
  // Then held at a place well apart from where it was seen last: below it.
  form->Timer1->SetEnabled(false);
  label->SetLeft(40);
  label->SetTop(before.bottom() + 20);
  const QRect now = label->BoundsRect();
  QVERIFY(!now.intersects(before));
  QVERIFY(client.contains(now));

  if (minimise) {
    form->Window()->showNormal();
    form->Window()->activateWindow();
  } else {
    cover->hide();
  }
  QVERIFY2(WaitUntil([&] { return form->Seen(); }, 20000), "the window does not count as seen");
  QString wrong;
  const bool right = WaitUntil(
      [&] {
        const QImage shot = GrabScreen();
        const QRect window(form->Window()->mapToGlobal(QPoint(0, 0)), form->Window()->size());
        if (CountDark(shot, OnScreen(*form, now)) == 0)
          wrong = QStringLiteral("no text where the label is");
        else if (CountDark(shot, OnScreen(*form, before.intersected(client))) > 0)
          wrong = QStringLiteral("text left where the label was");
        else if (const int near = CountNearKey(shot, window); near > 0)
          wrong = QStringLiteral("%1 pixels near the key colour").arg(near);
        else
          wrong.clear();
        return wrong.isEmpty();
      },
      20000);
  QVERIFY2(right, qPrintable(wrong));
}

void UnseenTest::seeThroughCoverLeavesItSeen() {
  if (!compositor) QSKIP("without a compositing manager every window above is opaque");
  form = ShowForm(true);
  QVERIFY(form->Seen());
  // The cover made half see-through by the compositing manager (as transset does), on its
  // top-level window: the ticker shows through it and goes on drawing.
  cover = std::make_unique<Cover>();
  cover->show();
  QVERIFY(QTest::qWaitForWindowExposed(cover.get(), 10000));
  xcb_connection_t* c = xcb::Connection();
  const xcb_atom_t opacity = xcb::Atom(c, "_NET_WM_WINDOW_OPACITY");
  QVERIFY(opacity != XCB_NONE);
  const uint32_t half = 0x7FFFFFFFu;
  for (xcb_window_t w = static_cast<xcb_window_t>(cover->winId()); w != XCB_NONE;) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, opacity, XCB_ATOM_CARDINAL, 32, 1, &half);
    const auto tree = xcb::Hold(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    w = tree && tree->parent != tree->root ? tree->parent : XCB_NONE;
  }
  xcb_flush(c);
  // Stacked again, so that the ticker looks at the windows above it once the property is there.
  cover->raise();
  Spin(1000);
  QVERIFY2(form->Seen(), "the ticker stopped drawing beneath a see-through window");
  const int left = form->LabHir->Left();
  QVERIFY(WaitUntil([&] { return form->LabHir->Left() != left; }, 10000));
}

QTEST_MAIN(UnseenTest)
#include "test_unseen.moc"
