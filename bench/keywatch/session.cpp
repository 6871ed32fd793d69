#include "session.h"

#include "tests/desktop/desktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace desktop;

namespace {

// A connection of the session's own, for the selections that say who runs.
class XWatch {
 public:
  XWatch() : c_(xcb_connect(nullptr, nullptr)) {}
  ~XWatch() { xcb_disconnect(c_); }
  bool Owned(const char* name) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (atom == nullptr) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr);
    const bool owned = owner != nullptr && owner->owner != XCB_NONE;
    std::free(atom);
    std::free(owner);
    return owned;
  }
  // The window manager's frame round a window (0: none, the window lies on the root).
  uint32_t Frame(uint32_t window) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr);
    const uint32_t frame = tree != nullptr && tree->parent != tree->root ? tree->parent : 0;
    std::free(tree);
    return frame;
  }
  bool Viewable(uint32_t window) {
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return viewable;
  }
  // The selection's owner now (0: none).
  uint32_t Owner(const char* name) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (atom == nullptr) return 0;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr);
    const uint32_t id = owner != nullptr ? owner->owner : 0;
    std::free(atom);
    std::free(owner);
    return id;
  }

 private:
  xcb_connection_t* c_;
};

bool Installed(const QString& program) {
  return !QStandardPaths::findExecutable(program).isEmpty();
}

class Session {
 public:
  Session(const KeySessionOptions& options, KeyWatch& watch) : o_(options), watch_(watch) {}
  ~Session() {
    compositor_.reset();
    form_.reset();
  }
  void Run();

 private:
  int Ms(int ms) const { return std::max(1, static_cast<int>(ms * o_.length)); }
  void Row(const QString& name) { watch_.Begin(name); }
  void Moment(const QString& name) { watch_.Begin(name, true); }
  bool ShowTicker();
  void UntilDrawn();
  void CloseTicker();
  bool StartCompositor(const QString& name);
  void StopCompositor();
  bool ReplaceWindowManager(const QString& name);
  QLineEdit* Field(TEdit* edit) const { return edit->LineEdit(); }
  // One key typed, accented letters too (which QTest's own key clicks take only as ASCII).
  static void Type(QWidget* w, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
  }

  void Rows();
  void CompositorRows(const QString& name);

  const KeySessionOptions& o_;
  KeyWatch& watch_;
  XWatch x_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<QProcess> compositor_;
  QString compositorName_;
  std::unique_ptr<QProcess> wm_;
};

bool Session::ShowTicker() {
  // The new window's first frames are a row of their own, not the end of the row before.
  Moment(compositor_ ? QStringLiteral("the ticker shows under %1").arg(compositorName_)
                     : QStringLiteral("the ticker shows"));
  form_ = ShowForm(true);
  if (!form_->Window()->isVisible()) return false;
  // A red text: black outside the settings panel is then never the text's own.
  form_->LabHir->Font()->SetColor(TColor(0x0000FF));
  const QPoint client = form_->ClientWidget()->mapTo(form_->Window(), QPoint());
  watch_.Follow(static_cast<uint32_t>(form_->Window()->winId()),
                form_->Bevel1->BoundsRect().translated(client));
  Spin(300);
  UntilDrawn();
  return true;
}

void Session::UntilDrawn() {
  // picom shows a window it has just redirected, or one just made, black until its first
  // picture of it, which on a busy machine can take longer than the 300 ms a moment is given: the
  // moment lasts until 50 ms of captures have shown neither the key colour nor black, at most
  // 5 s more (what shows after that is the next row's).
  QElapsedTimer t;
  t.start();
  while (watch_.CleanRun() < 10 && t.elapsed() < 5000) Spin(5);
}

void Session::CloseTicker() {
  watch_.Follow(0, QRect());
  // A capture under way ends before the window goes.
  Spin(30);
  form_.reset();
  Spin(100);
}

bool Session::StartCompositor(const QString& name) {
  if (!Installed(name)) return false;
  compositor_ = std::make_unique<QProcess>();
  compositorName_ = name;
  if (name == QLatin1String("picom"))
    compositor_->start(name, {QStringLiteral("--backend"), QStringLiteral("xrender"),
                              QStringLiteral("--config"), QStringLiteral("/dev/null")});
  else
    compositor_->start(name, QStringList());
  if (!compositor_->waitForStarted(5000)) return false;
  return WaitUntil([&] { return x_.Owned("_NET_WM_CM_S0"); }, 10000);
}

void Session::StopCompositor() {
  if (!compositor_) return;
  compositor_->terminate();
  if (!compositor_->waitForFinished(5000)) compositor_->kill();
  compositor_->waitForFinished(5000);
  compositor_.reset();
  WaitUntil([&] { return !x_.Owned("_NET_WM_CM_S0"); }, 5000);
}

bool Session::ReplaceWindowManager(const QString& name) {
  if (!Installed(name)) return false;
  const uint32_t before = x_.Owner("WM_S0");
  const auto window = static_cast<uint32_t>(form_->Window()->winId());
  const uint32_t frame = x_.Frame(window);
  auto wm = std::make_unique<QProcess>();
  QStringList args{QStringLiteral("--replace")};
  if (name == QLatin1String("metacity")) args << QStringLiteral("--sm-disable");
  wm->start(name, args);
  if (!wm->waitForStarted(5000)) return false;
  // The new one owns the screen's selection, and the ticker has its frame again.
  const bool took = WaitUntil(
      [&] {
        const uint32_t now = x_.Owner("WM_S0");
        return now != 0 && now != before;
      },
      10000);
  // The one it replaced ends by itself; ours is kept until the next.
  if (wm_ && !wm_->waitForFinished(5000)) wm_->kill();
  wm_ = std::move(wm);
  // Framed anew once it lies in a new frame and shows again.
  WaitUntil(
      [&] {
        const uint32_t now = x_.Frame(window);
        return now != 0 && now != frame && x_.Viewable(window);
      },
      10000);
  return took;
}

void Session::Rows() {
  TForm1& f = *form_;
  Row(QStringLiteral("gliding, untouched"));
  Spin(Ms(2000));

  // The text field: at first the timer still runs at the layout's interval, 500 ms.
  QLineEdit* text = Field(f.EdSzoveg);
  text->setFocus();
  text->end(false);
  Row(QStringLiteral("caption typed, a key every 300 ms"));
  const QString word = QStringLiteral("x hírek Ő");
  for (int i = 0; i < std::max(4, Ms(8)); ++i) {
    Type(text, word.at(i % word.size()));
    Spin(300);
  }
  Row(QStringLiteral("caption typed in bursts"));
  for (int i = 0; i < std::max(2, Ms(4)); ++i) {
    for (int k = 0; k < 4; ++k) {
      Type(text, word.at((i + k) % word.size()));
      Spin(30);
    }
    QTest::keyClick(text, Qt::Key_Backspace);
    Spin(400);
  }
  Row(QStringLiteral("caption cleared and typed again"));
  text->selectAll();
  QTest::keyClick(text, Qt::Key_Delete);
  Spin(300);
  for (QChar c : QStringLiteral("Hírfutár")) Type(text, c);
  Spin(Ms(500));

  Row(QStringLiteral("size stepped"));
  QWidget* size = f.SeMeret->FocusWidget();
  size->setFocus();
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(size, Qt::Key_Up);
    Spin(Ms(150));
  }
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(size, Qt::Key_Down);
    Spin(Ms(150));
  }

  Row(QStringLiteral("colour changed"));
  const TColor colours[] = {TColor(0xC00000), TColor(0x000080), TColor(0x0080FF), TColor(0x0000FF)};
  int next = 0;
  TColorDialog::TestAnswer = [&](TColor) -> std::optional<TColor> { return colours[next++ % 4]; };
  for (int i = 0; i < 8; ++i) {
    QTest::mouseClick(f.BbSzin->Widget(), Qt::LeftButton);
    Spin(Ms(250));
  }
  TColorDialog::TestAnswer = nullptr;

  // From here on the text glides at its usual 50 ms.
  f.UdSebes->SetPosition(-5);
  Row(QStringLiteral("pointer on the text"));
  for (int i = 0; i < 4; ++i) {
    QCursor::setPos(OnScreen(f, f.LabHir->BoundsRect().center()));
    Spin(Ms(300));
    PointerAway();
    Spin(Ms(200));
  }

  // Whole steps: the text kept in the clear, so that every capture should show all of it.
  Row(QStringLiteral("gliding at 50 ms, the text whole (torn steps counted)"));
  watch_.CountText(qRgb(255, 0, 0), true);
  {
    const int right = f.ClientWidth() - f.LabHir->Width() - 10;
    f.LabHir->SetTop(120);
    f.LabHir->SetLeft(right);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms(3000)) {
      if (f.LabHir->Left() < 10 || f.LabHir->Top() != 120) {
        f.LabHir->SetTop(120);
        f.LabHir->SetLeft(right);
      }
      Spin(10);
    }
  }
  watch_.CountText(0, false);

  Row(QStringLiteral("standing, blinking"));
  QTest::mouseClick(f.BbStop->Widget(), Qt::LeftButton);
  Spin(Ms(3500));
  Row(QStringLiteral("paused and resumed"));
  f.UdSebes->SetPosition(-5);
  for (int i = 0; i < 3; ++i) {
    f.SbPause->Click();
    Spin(Ms(400));
    f.SbPause->Click();
    Spin(Ms(400));
  }

  Row(QStringLiteral("beneath the settings"));
  f.UdSebes->SetPosition(-20);
  {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < Ms(4000)) {
      if (f.LabHir->Top() != 20) f.LabHir->SetTop(20);
      Spin(20);
    }
  }
  f.UdSebes->SetPosition(-5);
  text->setFocus();
}

void Session::CompositorRows(const QString& name) {
  // The ticker made while the compositing manager runs: its window has an alpha channel.
  if (!StartCompositor(name)) return;
  if (!ShowTicker()) return;
  Row(QStringLiteral("made under %1, gliding").arg(name));
  Spin(Ms(1500));
  for (int round = 1; round <= 2; ++round) {
    const QString again = round == 1 ? QString() : QStringLiteral(" again");
    // The moment the X server itself imposes: from the compositing manager's end until the
    // window has taken the shape path, its holes show black (on the alpha path the window has no
    // bounding shape: KWin would take its frame away).
    Moment(QStringLiteral("%1 stopping%2").arg(name, again));
    StopCompositor();
    Spin(200);
    // From here on the shape path: its window has an alpha channel, and so has openbox's frame
    // round it, whose own background shows black wherever the frame's shape still holds a pixel
    // that left the window's (the frame is given the window's shape at once, x11frameshape).
    Row(QStringLiteral("%1 stopped%2").arg(name, again));
    Spin(Ms(2300));
    // And the compositing manager's own start, until it shows the window it redirected.
    Moment(QStringLiteral("%1 starting%2").arg(name, again));
    StartCompositor(name);
    Spin(300);
    UntilDrawn();
    Row(QStringLiteral("%1 back%2").arg(name, again));
    Spin(Ms(3000));
  }
  if (o_.windowManagers && Installed(QStringLiteral("metacity"))) {
    // Metacity composites by itself: a window manager that comes or goes is a compositing
    // manager that starts or stops, each with its moment.
    Moment(QStringLiteral("%1 stopping before the window managers").arg(name));
    StopCompositor();
    Spin(300);
    for (const QString& wm : {QStringLiteral("metacity"), QStringLiteral("openbox"),
                              QStringLiteral("metacity"), QStringLiteral("openbox")}) {
      Moment(QStringLiteral("made under %1: %2 replaces the window manager").arg(name, wm));
      ReplaceWindowManager(wm);
      Spin(300);
      // Under openbox its frame is made with the window's visual and redirected by the server,
      // as after a stop above.
      Row(QStringLiteral("made under %1: under %2").arg(name, wm));
      Spin(Ms(1500));
    }
  }
  CloseTicker();
  StopCompositor();
}

void Session::Run() {
  if (Installed(QStringLiteral("hsetroot")))
    QProcess::execute(QStringLiteral("hsetroot"),
                      {QStringLiteral("-solid"), QStringLiteral("#3050a0")});
  // The ticker made without a compositing manager: the shape path.
  if (o_.shapePath) {
    if (!ShowTicker()) return;
    Rows();
    if (o_.compositors) {
      for (const QString& name : {QStringLiteral("xcompmgr"), QStringLiteral("picom")}) {
        if (!Installed(name)) continue;
        Row(QStringLiteral("%1 comes and goes over the shape path").arg(name));
        const int rounds = name == QLatin1String("picom") ? o_.picomRounds : 2;
        for (int i = 0; i < rounds; ++i) {
          StartCompositor(name);
          Spin(Ms(800));
          StopCompositor();
          Spin(Ms(300));
        }
      }
    }
    if (o_.windowManagers && Installed(QStringLiteral("metacity"))) {
      // While a new window manager frames the window, its frame shows until the window has
      // answered the Expose of its new place: the window manager's moment.
      Moment(QStringLiteral("metacity replaces the window manager"));
      ReplaceWindowManager(QStringLiteral("metacity"));
      Spin(300);
      Row(QStringLiteral("under metacity (it composites)"));
      Spin(Ms(1500));
      Moment(QStringLiteral("openbox replaces the window manager"));
      ReplaceWindowManager(QStringLiteral("openbox"));
      Spin(300);
      Row(QStringLiteral("under openbox again"));
      Spin(Ms(1500));
    }
    CloseTicker();
  }
  if (o_.compositors)
    for (const QString& name : {QStringLiteral("xcompmgr"), QStringLiteral("picom")})
      CompositorRows(name);
}

}  // namespace

std::vector<KeyWatchRow> RunKeySession(const KeySessionOptions& options) {
  KeyWatch watch(options.everyMs);
  if (!watch.Start()) {
    qWarning("keywatch: no display or no MIT-SHM");
    return {};
  }
  if (!options.savePrefix.isEmpty()) watch.SaveTo(options.savePrefix);
  {
    Session session(options, watch);
    session.Run();
  }
  watch.Stop();
  return watch.Rows();
}

QString KeySessionTable(const std::vector<KeyWatchRow>& rows) {
  QString out = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                    .arg(QStringLiteral("row (*: black counted, not forbidden)"), -62)
                    .arg(QStringLiteral("captures"), 8)
                    .arg(QStringLiteral("key"), 6)
                    .arg(QStringLiteral("key px"), 8)
                    .arg(QStringLiteral("most"), 6)
                    .arg(QStringLiteral("black"), 6)
                    .arg(QStringLiteral("black px"), 8)
                    .arg(QStringLiteral("most"), 6)
                    .arg(QStringLiteral("torn"), 5);
  for (const KeyWatchRow& r : rows)
    out += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9%10\n")
               .arg(r.moment ? r.name + QStringLiteral(" *") : r.name, -62)
               .arg(r.captures, 8)
               .arg(r.keyCaptures, 6)
               .arg(r.keyPixels, 8)
               .arg(r.keyMost, 6)
               .arg(r.blackCaptures, 6)
               .arg(r.blackPixels, 8)
               .arg(r.blackMost, 6)
               .arg(r.textPixels.empty() ? QStringLiteral("-") : QString::number(r.tornCaptures), 5)
               .arg(r.firstMs >= 0
                        ? QStringLiteral("  (from %1 to %2 ms)").arg(r.firstMs).arg(r.lastMs)
                        : QString());
  return out;
}
