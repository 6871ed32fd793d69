// The window among the window manager's own actions: drags of the frame, maximize and restore,
// a window destroyed from outside, windows of other programs lying over ours, and a frame that
// arrives early or late, under openbox, fluxbox and metacity (HIRFUT_WM, as tools/xvfb-run.sh).
#include "tests/desktop/desktop.h"

#include "tests/desktop/xshape.h"
#include "tests/harness/xcb.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

using namespace desktop;

namespace {

// The top-level window holding `w`: its frame, or itself.
xcb_window_t TopOf(xcb_window_t w) {
  xcb_connection_t* c = xcb::Connection();
  for (int depth = 0; depth < 16; ++depth) {
    const auto tree = xcb::Hold(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    if (!tree || tree->parent == tree->root || tree->parent == XCB_NONE) break;
    w = tree->parent;
  }
  return w;
}

// Whether the top-level window holding `upper` lies above the one holding `lower` in the X
// server's stacking (the root lists its children from the bottom up).
bool StackedAbove(xcb_window_t upper, xcb_window_t lower) {
  xcb_connection_t* c = xcb::Connection();
  const xcb_window_t a = TopOf(upper), b = TopOf(lower);
  const auto tree = xcb::Hold(xcb_query_tree_reply(
      c, xcb_query_tree(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root), nullptr));
  if (!tree) return false;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int n = xcb_query_tree_children_length(tree.get());
  const auto ia = std::find(children, children + n, a), ib = std::find(children, children + n, b);
  return ia != children + n && ib != children + n && ia > ib;
}

// Where a window takes the pointer, on the screen: its bounding and input shapes together.
QRegion PointerShape(xcb_window_t w) {
  xcb_connection_t* c = xcb::Connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const auto at = xcb::Hold(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
  if (!at) return {};
  return xshape::ServerShape(w, XCB_SHAPE_SK_BOUNDING)
      .intersected(xshape::ServerShape(w, XCB_SHAPE_SK_INPUT))
      .translated(at->dst_x, at->dst_y);
}

QString WindowManager() {
  const QByteArray wm = qgetenv("HIRFUT_WM");
  return wm.isEmpty() ? QStringLiteral("openbox") : QString::fromLatin1(wm);
}

// The visible windows xdotool finds for a search (an empty list while there are none yet).
QStringList FindWindows(const QStringList& search) {
  QProcess p;
  p.start(QStringLiteral("xdotool"),
          QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + search);
  if (!p.waitForFinished(5000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<int> Numbers(const QString& text) {
  QList<int> n;
  static const QRegularExpression number(QStringLiteral("-?\\d+"));
  for (auto it = number.globalMatch(text); it.hasNext();) n.append(it.next().captured().toInt());
  return n;
}

QRect Outer(const TForm& form) {
  const auto g = ReadGeometry(form.Window()->winId());
  return g ? g->Outer() : QRect();
}

bool Maximized(WId id) {
  const auto state = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                   QStringLiteral("_NET_WM_STATE")});
  return state && state->contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
         state->contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

QRect WorkArea() {
  const auto area =
      Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
  const QList<int> n = area ? Numbers(area->section(QLatin1Char('='), 1)) : QList<int>();
  return n.size() >= 4 ? QRect(n[0], n[1], n[2], n[3]) : QRect();
}

// The minimum client size the window hands the window manager (WM_NORMAL_HINTS).
QSize MinimumHint(WId id) {
  const auto hints = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                   QStringLiteral("WM_NORMAL_HINTS")});
  static const QRegularExpression re(QStringLiteral("minimum size: (\\d+) by (\\d+)"));
  const auto m = re.match(hints.value_or(QString()));
  return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

QString Hex(WId id) {
  return QStringLiteral("0x") + QString::number(id, 16);
}

// Drags the bottom of the window's frame, as a user does, so that the outer height becomes about
// `height`: pressed where each window manager offers a resize, moved in steps, released.
bool DragBottomTo(const TForm& form, int height) {
  const QRect outer = Outer(form);
  if (outer.isEmpty()) return false;
  QPoint grab(outer.center().x(), outer.bottom() - 2);  // openbox: the handle below the client
  if (WindowManager() == QLatin1String("metacity"))
    grab = QPoint(outer.center().x(), outer.bottom() + 3);  // the invisible border below the frame
  else if (WindowManager() == QLatin1String("fluxbox"))
    grab = QPoint(outer.right() - 1, outer.bottom() - 1);  // the right grip; its middle moves
  const int dy = height - outer.height();
  auto at = [&](int y) {
    return QStringList{QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(y)};
  };
  QStringList script = at(grab.y());
  script << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousedown")
         << QStringLiteral("1");
  for (int step = 1; step <= 4; ++step)
    script << QStringLiteral("sleep") << QStringLiteral("0.05") << at(grab.y() + dy * step / 4);
  script << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
         << QStringLiteral("1");
  return RunHandlingEvents(QStringLiteral("xdotool"), script).has_value();
}

// One raising of the can-resize event, as the handler saw it.
struct CanResizeCall {
  int newWidth, newHeight, height, clientHeight;
  int ruledHeight;  // NewHeight as the handler left it
};

}  // namespace

class WindowManagerTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { Application->Initialize(); }
  void init() {
    if (QByteArray(QTest::currentTestFunction()) == "frameArrivesLate") return;
    form = ShowForm();
    QVERIFY(form->Window()->isVisible());
    // On a busy machine the window manager's frame, and the form's fit to it, can come seconds
    // after the window shows.
    WaitUntil([&] { return Outer(*form).size() == QSize(418, 249); }, 20000);
    QCOMPARE(Outer(*form).size(), QSize(418, 249));
    calls.clear();
    auto rule = form->OnCanResize;
    form->OnCanResize = [this, rule](TObject* s, int& w, int& h, bool& r) {
      calls.append({w, h, form->Height(), form->ClientHeight(), 0});
      rule(s, w, h, r);
      calls.last().ruledHeight = h;
    };
  }
  void cleanup() {
    cover.reset();
    form.reset();
  }

  void dragEndsWhereTheRuleSays_data();
  void dragEndsWhereTheRuleSays();
  void canResizeOnlyBeforeRealSizeChanges_data();
  void canResizeOnlyBeforeRealSizeChanges();
  void hoverSeesWindowsAbove_data();
  void hoverSeesWindowsAbove();
  void maximizeAndRestore_data();
  void maximizeAndRestore();
  void formOpensCentredEveryTime();
  void programOpensCentredEveryTime();
  void frameArrivesLate();
  // Last: metacity now and then ends itself on an X error of its own (BadWindow from a SHAPE
  // request on the shaped window it was following when another program destroyed it), and the
  // cases after it would then find no window manager. Under metacity it runs only on request.
  void destroyedFromOutsideEndsTheProgram_data();
  void destroyedFromOutsideEndsTheProgram();

 private:
  // Puts the label where the minimum-height rule needs an outer height of `need`.
  void NeedOuterHeight(int need) {
    form->LabHir->SetTop(need - form->LabHir->Height() - (form->Height() - form->ClientHeight()));
  }
  bool Struck() const { return form->LabHir->Font()->Style().Contains(TFontStyle::fsStrikeOut); }

  std::unique_ptr<TForm1> form;
  QList<CanResizeCall> calls;
  std::unique_ptr<QProcess> cover;
};

void WindowManagerTest::dragEndsWhereTheRuleSays_data() {
  // The label stands where the rule needs `need` (outer pixels); the window is 418 x 249.
  QTest::addColumn<int>("need");
  QTest::addColumn<int>("dragTo");
  QTest::addColumn<int>("expected");  // 0: where the drag itself ends
  QTest::newRow("shorter drag held at what the label needs") << 233 << 220 << 233;
  QTest::newRow("shorter drag above the need left alone") << 180 << 220 << 0;
  QTest::newRow("taller drag left alone") << 233 << 300 << 0;
  QTest::newRow("label hangs below, shorter drag raised to the need") << 300 << 220 << 300;
  QTest::newRow("label hangs below, taller drag short of the need raised") << 300 << 270 << 300;
  QTest::newRow("label hangs below, taller drag past the need left alone") << 300 << 330 << 0;
  QTest::newRow("drag below the minimum size") << 150 << 120 << 160;
}

void WindowManagerTest::dragEndsWhereTheRuleSays() {
  QFETCH(int, need);
  QFETCH(int, dragTo);
  QFETCH(int, expected);
  const WId id = form->Window()->winId();
  const QRect before = Outer(*form);
  NeedOuterHeight(need);
  // Nobody resizes: the window keeps its size, and the hint never asks for more than it has.
  const QSize hint = MinimumHint(id);
  QVERIFY2(hint.isValid() && hint.height() <= form->Window()->height(),
           qPrintable(QStringLiteral("minimum hint %1 x %2").arg(hint.width()).arg(hint.height())));
  QCOMPARE(Outer(*form), before);
  QCOMPARE(form->Height(), 249);
  calls.clear();

  QVERIFY(DragBottomTo(*form, dragTo));
  // Fluxbox's grip follows the pointer some pixels off; the other two to the pixel. Where the
  // rule leaves the drag alone, the window ends where the window manager's last proposal was.
  const bool fluxbox = WindowManager() == QLatin1String("fluxbox");
  auto settled = [&] {
    const QRect outer = Outer(*form);
    if (outer.height() != form->Height() || outer.width() != form->Width()) return false;
    // Right after a drag the frame's place may read a moment late (the client's corner stands in
    // for it while the extents are read again): wait for it, the place is checked below.
    if (outer.topLeft() != before.topLeft()) return false;
    // The form's client height follows the window's own: read both after the last resize.
    const auto g = ReadGeometry(id);
    if (!g || form->ClientHeight() != g->client.height() - 8) return false;
    if (expected != 0) return outer.height() == expected;
    return !calls.isEmpty() && outer.height() == calls.last().newHeight &&
           std::abs(outer.height() - dragTo) <= (fluxbox ? 30 : 0);
  };
  const bool ok = WaitUntil(settled, 20000);
  const QRect after = Outer(*form);
  QVERIFY2(ok, qPrintable(QStringLiteral("outer %1 x %2, form %3 x %4")
                              .arg(after.width())
                              .arg(after.height())
                              .arg(form->Width())
                              .arg(form->Height())));
  QCOMPARE(after.topLeft(), before.topLeft());
  if (!fluxbox) QCOMPARE(after.width(), before.width());
  const auto g = ReadGeometry(id);
  QVERIFY(g.has_value());
  QCOMPARE(form->ClientHeight(), g->client.height() - 8);
  // The handler saw every proposal as the window manager made it, with the old size still in
  // Height and ClientHeight.
  QVERIFY(!calls.isEmpty());
  QCOMPARE(calls.first().height, 249);
  for (const CanResizeCall& c : calls) {
    QVERIFY2(c.newWidth > 0 && c.newHeight > 0,
             qPrintable(QStringLiteral("proposal %1 x %2").arg(c.newWidth).arg(c.newHeight)));
  }
}

void WindowManagerTest::canResizeOnlyBeforeRealSizeChanges_data() {
  QTest::addColumn<int>("action");
  QTest::newRow("re-placing tick") << 0;
  QTest::newRow("moving tick") << 1;
  QTest::newRow("larger text size") << 2;
  QTest::newRow("new caption") << 3;
  QTest::newRow("label moved below the client area") << 4;
}

void WindowManagerTest::canResizeOnlyBeforeRealSizeChanges() {
  QFETCH(int, action);
  const QRect label = form->LabHir->BoundsRect();
  switch (action) {
    case 0:
      form->LabHir->SetLeft(form->ClientWidth() + 1);
      form->Timer1Timer(form->Timer1);
      QVERIFY(form->LabHir->Left() < 0);
      break;
    case 1:
      form->Timer1Timer(form->Timer1);
      QCOMPARE(form->LabHir->Left(), label.left() - 5);
      break;
    case 2:
      form->SeMeret->SetValue(60);
      QVERIFY(form->LabHir->Height() > label.height());
      break;
    case 3:
      form->EdSzoveg->SetText(QStringLiteral("Egy sokkal hosszabb szöveg"));
      QVERIFY(form->LabHir->Width() > label.width());
      break;
    case 4:
      form->LabHir->SetTop(form->ClientHeight() + 40);
      break;
  }
  Spin(50);
  QCOMPARE(calls.size(), 0);
  QCOMPARE(form->Height(), 249);
}

void WindowManagerTest::hoverSeesWindowsAbove_data() {
  QTest::addColumn<bool>("otherAbove");
  // The pointer first on a part of our frame that lies over the label outside our window's
  // shape, as for a moment after our shape changed, until the frame has the new one too (the
  // window manager's copy, or on the alpha path the program's own cut of the frame): from there
  // a program's warp into the other window crosses nothing of ours but the frame.
  QTest::addColumn<bool>("fromFrame");
  QTest::newRow("another program's window above the label") << true << false;
  QTest::newRow("another program's window beneath ours") << false << false;
  QTest::newRow("from our frame beside the text to the window above") << true << true;
}

void WindowManagerTest::hoverSeesWindowsAbove() {
  QFETCH(bool, otherAbove);
  QFETCH(bool, fromFrame);
  const QRect label = OnScreen(*form, form->LabHir->BoundsRect());
  // Another program's window over the right half of the label.
  cover = std::make_unique<QProcess>();
  cover->start(QStringLiteral("xmessage"),
               {QStringLiteral("-name"), QStringLiteral("hirfutcover"), QStringLiteral("-geometry"),
                QStringLiteral("160x80"), QStringLiteral("Egy másik program")});
  QVERIFY(cover->waitForStarted());
  QString other;
  QVERIFY(WaitUntil([&] {
    other = FindWindows({QStringLiteral("--classname"), QStringLiteral("hirfutcover")}).value(0);
    return !other.isEmpty();
  }));
  const QPoint place(label.center().x() + 20, label.top() - 20);
  QVERIFY(RunHandlingEvents(QStringLiteral("xdotool"),
                            {QStringLiteral("windowmove"), QStringLiteral("--sync"), other,
                             QString::number(place.x()), QString::number(place.y())}));
  QVERIFY(RunHandlingEvents(QStringLiteral("xdotool"),
                            {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                             otherAbove ? other : Hex(form->Window()->winId())}));
  // Activated is not yet raised: on a busy machine the window manager restacks a moment later.
  const auto ours = static_cast<xcb_window_t>(form->Window()->winId());
  const auto theirs = static_cast<xcb_window_t>(other.toULongLong());
  QVERIFY2(WaitUntil(
               [&] { return otherAbove ? StackedAbove(theirs, ours) : StackedAbove(ours, theirs); },
               20000),
           "the window manager did not stack the windows as asked");
  const auto otherGeometry = ReadGeometry(other.toULongLong());
  QVERIFY(otherGeometry.has_value());
  const QRect covered = otherGeometry->client.intersected(label);
  QVERIFY2(covered.width() > 20 && covered.height() > 10,
           "the other window does not lie over the label");

  // On the label beside the other window: struck through.
  QPoint beside(label.left() + 20, label.center().y());
  // The frame made whole by another program until it stays so (the window manager copies our
  // window's shape onto it only when ours changes; on the alpha path the program cuts the
  // frame's input shape again a few times, then leaves it until a change of its own).
  const xcb_window_t frame = TopOf(ours);
  auto frameWhole = [&] {
    xcb_connection_t* c = xcb::Connection();
    return WaitUntil(
        [&] {
          for (auto kind : {XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_INPUT})
            xcb_shape_mask(c, XCB_SHAPE_SO_SET, kind, frame, 0, 0, XCB_NONE);
          harness::SettleWithServer();
          Spin(100);
          return PointerShape(frame).contains(beside);
        },
        20000);
  };
  if (fromFrame) {
    // A point of the label outside our window's shape.
    QVERIFY(frame != ours);
    const QRegion own = PointerShape(ours);
    beside = QPoint();
    for (int x = label.left() + 2; x < covered.left() - 2 && beside.isNull(); ++x)
      if (!own.contains(QPoint(x, label.center().y()))) beside = QPoint(x, label.center().y());
    QVERIFY2(!beside.isNull(), "no hole in our window's shape beside the other window");
    QVERIFY(frameWhole());
  }
  QCursor::setPos(beside);
  QVERIFY(WaitUntil([&] { return Struck(); }, 20000));
  if (fromFrame) {
    // The struck look changed our shape, and the frame followed it: made whole again, under the
    // pointer, the frame stands where the label is struck.
    QVERIFY(!PointerShape(ours).contains(beside));
    QVERIFY(frameWhole());
    Spin(200);
    QVERIFY(Struck());
  }
  // On the label where the other window lies.
  QCursor::setPos(covered.center());
  if (otherAbove) {
    QVERIFY(WaitUntil([&] { return !Struck(); }, 20000));
  } else {
    // Beneath our see-through window the label's rectangle still counts as ours.
    Spin(100);
    QVERIFY(Struck());
  }
  PointerAway();
  QVERIFY(WaitUntil([&] { return !Struck(); }));
}

void WindowManagerTest::maximizeAndRestore_data() {
  QTest::addColumn<bool>("titleBar");  // double clicks on the title bar, else another program asks
  QTest::addColumn<int>("needWhileMaximized");  // 0: the label stays where it was
  QTest::newRow("maximize asked for by another program") << false << 0;
  QTest::newRow("double click on the title bar") << true << 0;
  QTest::newRow("label needs more when restored") << false << 300;
}

void WindowManagerTest::maximizeAndRestore() {
  QFETCH(bool, titleBar);
  QFETCH(int, needWhileMaximized);
  if (titleBar && WindowManager() == QLatin1String("fluxbox"))
    QSKIP("fluxbox shades the window on a double click on its title bar");
  const WId id = form->Window()->winId();
  const auto start = ReadGeometry(id);
  QVERIFY(start.has_value());
  const QRect before = start->Outer();
  auto toggle = [&](bool on) {
    if (titleBar) {
      const QPoint title(before.center().x(), Outer(*form).top() + start->frame.top() / 2);
      return RunHandlingEvents(
                 QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(title.x()),
                  QString::number(title.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                  QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
                  QStringLiteral("1")})
          .has_value();
    }
    return RunHandlingEvents(
               QStringLiteral("wmctrl"),
               {QStringLiteral("-i"), QStringLiteral("-r"), Hex(id), QStringLiteral("-b"),
                on ? QStringLiteral("add,maximized_vert,maximized_horz")
                   : QStringLiteral("remove,maximized_vert,maximized_horz")})
        .has_value();
  };
  const QRect area = WorkArea();
  QVERIFY(!area.isEmpty());

  QVERIFY(toggle(true));
  const bool maximized = WaitUntil([&] {
    return Maximized(id) && Outer(*form) == area && form->Width() == area.width() &&
           form->Height() == area.height();
  });
  QRect now = Outer(*form);
  QVERIFY2(maximized, qPrintable(QStringLiteral("maximized %1, outer %2 x %3 + %4 + %5")
                                     .arg(Maximized(id))
                                     .arg(now.width())
                                     .arg(now.height())
                                     .arg(now.x())
                                     .arg(now.y())));
  const auto big = ReadGeometry(id);
  QVERIFY(big.has_value());
  QCOMPARE(QSize(form->ClientWidth(), form->ClientHeight()), big->client.size() - QSize(8, 8));
  // The rule is worked out with the maximized window's frame, as the window stands then.
  if (needWhileMaximized != 0) NeedOuterHeight(needWhileMaximized);

  QVERIFY(toggle(false));
  // The rule works with the maximized window's frame, which may be a few pixels slimmer than the
  // restored one: the label then fits with those pixels to spare.
  auto fits = [&](const QRect& outer) {
    if (needWhileMaximized == 0) return outer == before;
    return outer.topLeft() == before.topLeft() && outer.width() == before.width() &&
           outer.height() >= needWhileMaximized && outer.height() <= needWhileMaximized + 8 &&
           form->LabHir->Top() + form->LabHir->Height() <= form->ClientHeight();
  };
  // Fluxbox restores the height first and the width and place a moment later: the form has
  // followed once its own rectangle is the window's.
  const bool restored = WaitUntil([&] {
    const QRect outer = Outer(*form);
    return !Maximized(id) && fits(outer) &&
           QRect(form->Left(), form->Top(), form->Width(), form->Height()) == outer;
  });
  now = Outer(*form);
  QVERIFY2(restored, qPrintable(QStringLiteral("maximized %1, outer %2 x %3 + %4 + %5")
                                    .arg(Maximized(id))
                                    .arg(now.width())
                                    .arg(now.height())
                                    .arg(now.x())
                                    .arg(now.y())));
  QCOMPARE(QRect(form->Left(), form->Top(), form->Width(), form->Height()), now);
}

void WindowManagerTest::destroyedFromOutsideEndsTheProgram_data() {
  QTest::addColumn<bool>("picker");
  QTest::newRow("window alone") << false;
  QTest::newRow("colour picker open") << true;
}

void WindowManagerTest::destroyedFromOutsideEndsTheProgram() {
  QFETCH(bool, picker);
  if (WindowManager() == QLatin1String("metacity") &&
      qEnvironmentVariableIsEmpty("HIRFUT_METACITY_DESTROYED"))
    QSKIP(
        "metacity now and then ends itself here (BadWindow from its own SHAPE request on the "
        "destroyed window); configure with -DHIRFUT_METACITY_DESTROYED=ON to run it");
  form.reset();  // the real program runs here, in a process of its own
  QProcess program;
  program.start(QString::fromLocal8Bit(qgetenv("HIRFUT_BIN")), {});
  QVERIFY(program.waitForStarted());
  auto windows = [&] {
    return FindWindows({QStringLiteral("--pid"), QString::number(program.processId())});
  };
  QStringList shown;
  QVERIFY(WaitUntil([&] { return !(shown = windows()).isEmpty(); }, 10000));
  const QString window = shown.first();
  if (picker) {
    // Enter in the text field clicks the colour button.
    QVERIFY(RunHandlingEvents(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"),
                                                          QStringLiteral("--sync"), window}));
    QVERIFY(RunHandlingEvents(QStringLiteral("xdotool"),
                              {QStringLiteral("key"), QStringLiteral("Return")}));
    QVERIFY(WaitUntil([&] { return windows().size() >= 2; }, 10000));
  }
  QVERIFY(RunHandlingEvents(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), window}));
  const bool ended = WaitUntil([&] { return program.state() == QProcess::NotRunning; }, 10000);
  if (!ended) {
    program.kill();
    program.waitForFinished();
  }
  QVERIFY2(ended, "the program runs on without its window");
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 0);
  const QByteArray err = program.readAllStandardError();
  QVERIFY2(!err.contains("rror"), err.constData());
}

void WindowManagerTest::formOpensCentredEveryTime() {
  // The frame's extents come a little earlier or later each time a window is shown.
  for (int show = 1; show <= 10; ++show) {
    form.reset();
    form = ShowForm();
    const QRect centred(QPoint((kScreen.width() - 418) / 2, (kScreen.height() - 249) / 2),
                        QSize(418, 249));
    QRect outer;
    const bool ok =
        WaitUntil([&] { return (outer = Outer(*form)) == centred && form->Height() == 249; });
    QVERIFY2(ok, qPrintable(QStringLiteral("show %1: outer %2 x %3 + %4 + %5")
                                .arg(show)
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(outer.x())
                                .arg(outer.y())));
    QCOMPARE(QRect(form->Left(), form->Top(), form->Width(), form->Height()), centred);
  }
}

void WindowManagerTest::programOpensCentredEveryTime() {
  // The frame's extents come a little earlier or later on each start.
  form.reset();
  for (int start = 1; start <= 3; ++start) {
    QProcess program;
    program.start(QString::fromLocal8Bit(qgetenv("HIRFUT_BIN")), {});
    QVERIFY(program.waitForStarted());
    QString window;
    QVERIFY(WaitUntil(
        [&] {
          window =
              FindWindows({QStringLiteral("--pid"), QString::number(program.processId())}).value(0);
          return !window.isEmpty();
        },
        10000));
    const QRect centred(QPoint((kScreen.width() - 418) / 2, (kScreen.height() - 249) / 2),
                        QSize(418, 249));
    QRect outer;
    const bool ok = WaitUntil(
        [&] {
          const auto g = ReadGeometry(window.toULongLong());
          outer = g && !g->frame.isNull() ? g->Outer() : QRect();
          return outer == centred;
        },
        5000);
    program.terminate();
    program.waitForFinished();
    QVERIFY2(ok, qPrintable(QStringLiteral("start %1: outer %2 x %3 + %4 + %5")
                                .arg(start)
                                .arg(outer.width())
                                .arg(outer.height())
                                .arg(outer.x())
                                .arg(outer.y())));
  }
}

void WindowManagerTest::frameArrivesLate() {
  // Run on a display without a window manager: one comes only after the window shows.
  if (Run(QStringLiteral("xprop"),
          {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
          .value_or(QString())
          .contains(QLatin1String("window id")))
    QSKIP("a window manager runs already (run this case with xvfb-run.sh --no-wm)");
  PointerAway();
  form = MakeForm();
  form->Timer1->SetEnabled(false);
  Application->SetMainForm(form.get());
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
  const QRect centred(QPoint((kScreen.width() - 418) / 2, (kScreen.height() - 249) / 2),
                      QSize(418, 249));
  QVERIFY(WaitUntil([&] { return Outer(*form) == centred; }));

  QProcess wm;
  wm.start(QStringLiteral("bash"),
           {QString::fromLocal8Bit(qgetenv("HIRFUT_XVFB_RUN")), QStringLiteral("--wm-only")});
  QVERIFY(wm.waitForStarted());
  std::optional<XGeometry> g;
  const bool ok = WaitUntil(
      [&] {
        g = ReadGeometry(form->Window()->winId());
        return g && !g->frame.isNull() && g->Outer() == centred && form->Height() == 249 &&
               form->ClientHeight() == g->client.height() - 8;
      },
      10000);
  const QRect outer = g ? g->Outer() : QRect();
  wm.terminate();
  wm.waitForFinished();
  QVERIFY2(ok, qPrintable(QStringLiteral("%1: outer %2 x %3 + %4 + %5, frame %6 %7 %8 %9")
                              .arg(WindowManager())
                              .arg(outer.width())
                              .arg(outer.height())
                              .arg(outer.x())
                              .arg(outer.y())
                              .arg(g ? g->frame.left() : -1)
                              .arg(g ? g->frame.top() : -1)
                              .arg(g ? g->frame.right() : -1)
                              .arg(g ? g->frame.bottom() : -1)));
}

QTEST_MAIN(WindowManagerTest)
#include "test_window_manager.moc"
