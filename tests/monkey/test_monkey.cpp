// A long seeded random walk over the real ticker window: clicks, held arrows, double clicks,
// hostile typing and pasting, focus changes, resizes, colour answers, pointer moves and timer
// ticks, with the window's rules checked after every single action.
//
//   HIRFUT_MONKEY_SEED=n      the walk to take (printed at the start of every run)
//   HIRFUT_MONKEY_ACTIONS=n   how many actions (default 100000)
//   HIRFUT_MONKEY_ONLY=i,j,.. replay only these actions of the walk (as a failure prints them)
#include "tests/fixture.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <climits>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include <QLineEdit>

namespace {

// Count is not an action but the number of kinds. It sizes the name table, the per-kind counts and
// the timing table, so a new kind goes before Count and needs a name at the same place in
// KindName.
enum class Kind {
  Tick,
  PauseClick,   // SbPause->Click()
  PauseMouse,   // press and release on the pause button's place in the client area
  PauseDouble,  // a double click there
  StopClick,    // the stop button's widget, by mouse
  StopDouble,
  ColourClick,  // the colour button's widget, by mouse; the dialog answers from the action
  SpeedArrow,   // one click on the left or right arrow of UdSebes
  SpeedArrowDouble,
  SpeedArrowHeld,  // pressed until the arrow has repeated a number of times
  SizeArrow,       // one click on an arrow of the size box
  SizeArrowHeld,
  ArrowKey,       // Up/Down (auto-repeat flag too) in the speed field or the size box
  Type,           // key by key into a field
  Insert,         // QLineEdit::insert
  Paste,          // through the clipboard
  InputMethod,    // an input method commits a string
  EditKey,        // a control key in a field: Backspace, Delete, Home, End, ctrl+a/z/x, Escape
  FocusedKey,     // Tab, Backtab, Enter, Space to whatever has the focus
  Focus,          // SetFocus on a windowed control
  Resize,         // Form1->SetBounds, below the minimum too
  ClientMouse,    // press here, release there, anywhere on the client area
  PointerMove,    // QCursor::setPos, then the idle-time pointer tracking
  HoverHandlers,  // the label's enter or leave handler called directly
  Events,         // the event loop runs (painting, the see-through mask, deferred work)
  Count
};

const char* KindName(Kind k) {
  // Indexed by the enum's value, so the order must match Kind exactly. Count has no entry and must
  // not be passed in.
  static const char* const names[] = {
      "tick",        "pause click",     "pause mouse",  "pause double",   "stop click",
      "stop double", "colour click",    "speed arrow",  "speed arrow x2", "speed arrow held",
      "size arrow",  "size arrow held", "arrow key",    "type",           "insert",
      "paste",       "input method",    "edit key",     "focused key",    "focus",
      "resize",      "client mouse",    "pointer move", "hover handler",  "events"};
  return names[static_cast<int>(k)];
}

// Relative weights: ticks and clicks are cheap and common, long texts and held arrows rare.
struct Weight {
  Kind kind;
  int weight;
};
// A kind is drawn with a chance of its weight over the sum, 9152. A tick is about one action in
// three, and each held-arrow kind about one in 9152.
const Weight kMix[] = {
    {Kind::Tick, 3000},        {Kind::PauseClick, 300},  {Kind::PauseMouse, 300},
    {Kind::PauseDouble, 100},  {Kind::StopClick, 250},   {Kind::StopDouble, 50},
    {Kind::ColourClick, 150},  {Kind::SpeedArrow, 600},  {Kind::SpeedArrowDouble, 100},
    {Kind::SpeedArrowHeld, 1}, {Kind::SizeArrow, 300},   {Kind::SizeArrowHeld, 1},
    {Kind::ArrowKey, 400},     {Kind::Type, 600},        {Kind::Insert, 300},
    {Kind::Paste, 200},        {Kind::InputMethod, 100}, {Kind::EditKey, 600},
    {Kind::FocusedKey, 250},   {Kind::Focus, 200},       {Kind::Resize, 250},
    {Kind::ClientMouse, 200},  {Kind::PointerMove, 300}, {Kind::HoverHandlers, 200},
    {Kind::Events, 400},
};

// Every random draw an action needs is stored in it when the walk is made. Replaying a subset of
// the walk therefore gives each action exactly the draws it had in the full run.
struct Action {
  Kind kind;
  std::uint32_t a, b, c, d;  // the action's own draws: which control, where, how much
  // MakeText reseeds its own generator from this, so the same text comes back on replay.
  // InputMethod also uses text + 1 for its second string.
  std::uint64_t text;        // seed of the action's text
};

// Pieces a hostile user types or pastes.
const QStringList& Pieces() {
  // Built once, on first use.
  static const QStringList pieces = [] {
    QStringList p = {QStringLiteral("&"),
                     QStringLiteral("&&"),
                     QStringLiteral("& "),
                     QStringLiteral("\t"),
                     QStringLiteral("\t\t x"),
                     QStringLiteral(" "),
                     QStringLiteral("  "),
                     QStringLiteral("\r\n"),
                     QStringLiteral("\n"),
                     QString(QChar(0)),
                     QString(QChar(0x7F)),
                     QString(QChar(0x1B)),
                     QString(QChar(0x08)),
                     QStringLiteral("Hírfutár"),
                     QStringLiteral("Ébresztő!  Még óra van!"),
                     QStringLiteral("árvíztűrő tükörfúrógép"),
                     QStringLiteral("שלום עולם"),
                     QStringLiteral("مرحبا بالعالم"),
                     QString(QChar(0x202E)),
                     QString(QChar(0x202B)) + QStringLiteral("abc"),
                     QString(QChar(0x200F)),
                     QStringLiteral("e\u0301"),
                     QString(QChar(0x0301)),
                     QString(QChar(0x0489)),
                     QString(QChar(0x200B)),
                     QString(QChar(0xFEFF)),
                     QString(QChar(0xFFFF)),
                     QString(QChar(0xFFFD)),
                     QString(QChar(0xD800)),  // a lone surrogate
                     QString(QChar(0xDC00)) + QStringLiteral("x"),
                     QStringLiteral("😀"),
                     QStringLiteral("👩‍👩‍👧‍👦"),
                     QStringLiteral("🇭🇺"),
                     QStringLiteral("漢字かな"),
                     QStringLiteral("0"),
                     QStringLiteral("-0"),
                     QStringLiteral("+5"),
                     QStringLiteral(" 5"),
                     QStringLiteral("5 "),
                     QStringLiteral("-"),
                     QStringLiteral("+"),
                     QStringLiteral("--5"),
                     QStringLiteral("20"),
                     QStringLiteral("21"),
                     QStringLiteral("-20"),
                     QStringLiteral("-21"),
                     QStringLiteral("32767"),
                     QStringLiteral("32768"),
                     QStringLiteral("-32768"),
                     QStringLiteral("-32769"),
                     QStringLiteral("65535"),
                     QStringLiteral("65536"),
                     QStringLiteral("2147483647"),
                     QStringLiteral("2147483648"),
                     QStringLiteral("-2147483648"),
                     QStringLiteral("-2147483649"),
                     QStringLiteral("4294967295"),
                     QStringLiteral("4294967296"),
                     QStringLiteral("99999999999999999999"),
                     QStringLiteral("$7FFFFFFF"),
                     QStringLiteral("$80000000"),
                     QStringLiteral("$FFFFFFFF"),
                     QStringLiteral("$100000000"),
                     QStringLiteral("-$1"),
                     QStringLiteral("0x7fffffff"),
                     QStringLiteral("0xFFFFFFFF"),
                     QStringLiteral("0x100000000"),
                     QStringLiteral("$"),
                     QStringLiteral("0x"),
                     QStringLiteral("1e3"),
                     QStringLiteral("1,5"),
                     QStringLiteral("1.5"),
                     QStringLiteral("٣"),
                     QStringLiteral("５"),
                     QStringLiteral("8"),
                     QStringLiteral("80"),
                     QStringLiteral("81"),
                     QStringLiteral("7"),
                     QStringLiteral("1000")};
    // Adds every control character from 1 to 0x1F as a piece of its own; some of them already
    // appear above.
    for (ushort c = 1; c < 0x20; ++c) p << QString(QChar(c));
    return p;
  }();
  return pieces;
}

// The text of an action: a few pieces, or now and then a run up to the fields' 32767 limit.
QString MakeText(std::uint64_t seed, bool allowLong) {
  std::mt19937_64 r(seed);
  const QStringList& pieces = Pieces();
  QString t;
  // When allowed, one text in 16 is long: a quarter of those are exactly 32767 characters, the
  // rest 1 to 32767. The unit is repeated and then cut to the length, so a unit longer than one
  // character can end in the middle.
  if (allowLong && r() % 16 == 0) {
    const int length = r() % 4 == 0 ? 32767 : static_cast<int>(r() % 32767) + 1;
    const QString unit = r() % 2 == 0 ? QStringLiteral("9") : pieces.at(r() % pieces.size()) + "W";
    t.reserve(length);
    while (t.size() < length) t += unit;
    return t.left(length);
  }
  // Otherwise the text is one to four pieces.
  const int n = static_cast<int>(r() % 4) + 1;
  for (int i = 0; i < n; ++i) t += pieces.at(static_cast<qsizetype>(r() % pieces.size()));
  return t;
}

std::vector<Action> MakeWalk(std::uint64_t seed, int count) {
  std::mt19937_64 r(seed);
  int total = 0;
  for (const Weight& w : kMix) total += w.weight;
  std::vector<Action> walk;
  walk.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // A weighted pick: the weights are subtracted in order until the pick falls inside one. For
    // example, a pick of 3150 passes Tick (3000), leaving 150, which is below PauseClick's 300, so
    // the action is PauseClick. Because the pick is below the total, the Tick default is never the
    // result by falling through.
    int pick = static_cast<int>(r() % static_cast<std::uint64_t>(total));
    Kind kind = Kind::Tick;
    for (const Weight& w : kMix) {
      if (pick < w.weight) {
        kind = w.kind;
        break;
      }
      pick -= w.weight;
    }
    // Every action takes six draws from the generator (the pick and five more) whatever its kind,
    // so action i always sits at the same place in the stream.
    walk.push_back({kind, static_cast<std::uint32_t>(r()), static_cast<std::uint32_t>(r()),
                    static_cast<std::uint32_t>(r()), static_cast<std::uint32_t>(r()), r()});
  }
  return walk;
}

// The kind and the raw draws, which together with the seed identify the action.
QString Describe(const Action& x) {
  return QStringLiteral("%1 (%2 %3 %4 %5 %6)")
      .arg(QLatin1String(KindName(x.kind)))
      .arg(x.a)
      .arg(x.b)
      .arg(x.c)
      .arg(x.d)
      .arg(x.text);
}

// Qt's warnings are gathered, not printed a hundred thousand times: a disabled button that
// does not accept a click says so on every click.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;
// Warning, debug and info messages are kept once each, at most 50 of them, and printed at the end
// of the walk. Critical and fatal messages go on to the handler that was installed before.
void GatherMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtDebugMsg || type == QtInfoMsg) {
    if (!warnings.contains(message) && warnings.size() < 50) warnings << message;
    return;
  }
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

// One run of a walk (or of some of its actions) on a fresh window.
class Run {
 public:
  explicit Run(std::uint64_t seed) : seed_(seed) {
    form_ = MakeForm();
    // Ticks come from the walk, so that a run can be replayed exactly.
    form_->Timer1->SetEnabled(false);
    // The program's random source is seeded from the walk's seed, cut to 32 bits.
    SetRandSeed(static_cast<std::uint32_t>(seed));
    // An exception that reaches the application's handler is recorded, and the next Step reports
    // it as a failure.
    Application->OnException = [this](const QString& m) { errors_ << m; };
    // The colour dialog answers with answer_, which Step sets from each action before applying it.
    TColorDialog::TestAnswer = [this](TColor) { return answer_; };
    form_->Show();
    // The window is made active so that focus changes and key events reach its widgets.
    form_->Window()->activateWindow();
    QApplication::setActiveWindow(form_->Window());
    QCoreApplication::processEvents();
    // The arrows are the tool buttons inside each up-down widget. Apply picks one of the first two
    // by a % 2.
    speedArrows_ = form_->UdSebes->Widget()->findChildren<QToolButton*>();
    sizeArrows_ = form_->SeMeret->Widget()->findChildren<QToolButton*>();
  }
  // The hooks that point into this run are cleared before the form goes, and the global Form1 is
  // reset so it does not point at the destroyed form.
  ~Run() {
    Application->OnException = nullptr;
    TColorDialog::TestAnswer = nullptr;
    form_.reset();
    Form1 = nullptr;
  }

  // Applies one action and checks the rules; an empty string when they hold.
  QString Step(const Action& x) {
    // The colour answer is set before the action, since a colour click asks for it during Apply.
    answer_ = AnswerFor(x);
    const int speedBefore = Speed();
    const int leftBefore = form_->LabHir->Left();
    const bool enabledBefore = form_->LabHir->Enabled();
    // The label lies wholly outside the client area on one side, so the next tick is expected to
    // re-place it rather than move it. For example, with ClientWidth 300 and left 301 this is
    // true.
    const bool replaces = form_->ClientWidth() < leftBefore ||
                          static_cast<long long>(leftBefore) + form_->LabHir->Width() < 0;
    // The label's bottom plus the window's non-client height: the least window height a resize may
    // leave.
    const long long needed = static_cast<long long>(form_->LabHir->Top()) +
                             form_->LabHir->Height() + (form_->Height() - form_->ClientHeight());
    int left = 0, top = 0, width = 0, height = 0;
    Apply(x, left, top, width, height);

    if (!errors_.isEmpty())
      return QStringLiteral("an error escaped a handler: ") + errors_.join("; ");
    const int speed = Speed();
    if (speed < -20 || speed > 20) return QStringLiteral("speed %1 outside -20..20").arg(speed);
    // Every change of the speed field's text runs EdSebesChange before the change returns, and
    // the speed is read from that text: so after any whole action the stop button is enabled
    // exactly when the speed is not 0.
    if (form_->BbStop->Enabled() != (speed != 0))
      return QStringLiteral("stop button %1 at speed %2")
          .arg(form_->BbStop->Enabled() ? "enabled" : "disabled")
          .arg(speed);
    if (speed != 0 && form_->SbPause->Down())
      return QStringLiteral("pause button down while moving at %1").arg(speed);
    // The interval keeps its layout value of 500 until the speed field first changes.
    const int interval = form_->Timer1->Interval();
    if (interval != 500) speedChanged_ = true;
    // After the first change the interval is 50 while the label moves and 1000 while it stands.
    // speedChanged_ never goes back to false within a run.
    if (speedChanged_ && interval != (speed != 0 ? 50 : 1000))
      return QStringLiteral("interval %1 at speed %2").arg(interval).arg(speed);
    // Until then the speed field must still hold its layout text "-5".
    if (!speedChanged_ && form_->EdSebes->Text() != QLatin1String("-5"))
      return QStringLiteral("interval still 500 with the speed field at \"%1\"")
          .arg(form_->EdSebes->Text().left(40));
    if (form_->Width() < 228 || form_->Height() < 160)
      return QStringLiteral("window %1 x %2 below its minimum 228 x 160")
          .arg(form_->Width())
          .arg(form_->Height());
    if (const QString caption = CaptionProblem(); !caption.isEmpty()) return caption;

    if (x.kind == Kind::Tick) {
      TLabel* l = form_->LabHir;
      // A re-placed label lands just off the left or the right edge, with its top somewhere in
      // 0..room. A negative room (the label taller than the client area) skips the top check.
      if (replaces) {
        const int room = form_->ClientHeight() - l->Height();
        if (room >= 0 && (l->Top() < 0 || l->Top() > room))
          return QStringLiteral("re-placed label's top %1 outside 0..%2").arg(l->Top()).arg(room);
        if (l->Left() != -l->Width() && l->Left() != form_->ClientWidth())
          return QStringLiteral("re-placed label at left %1").arg(l->Left());
      } else if (l->Left() != leftBefore + speedBefore) {
        return QStringLiteral("label moved from %1 to %2 at speed %3")
            .arg(leftBefore)
            .arg(l->Left())
            .arg(speedBefore);
      }
      // The label is enabled whenever the label moves; at speed 0 each tick flips it.
      if (l->Enabled() != (speed != 0 ? true : !enabledBefore))
        return QStringLiteral("label %1 after a tick at speed %2")
            .arg(l->Enabled() ? "enabled" : "greyed")
            .arg(speed);
    }
    if (x.kind == Kind::Resize) {
      // The can-resize rule works on the size before the change, then the constraints apply.
      const long long h = std::min<long long>(INT_MAX, std::max<long long>({height, needed, 160}));
      const int w = std::max(width, 228);
      if (form_->Width() != w || form_->Height() != h || form_->Left() != left ||
          form_->Top() != top)
        return QStringLiteral("SetBounds(%1, %2, %3, %4) gave %5, %6, %7 x %8, wanted height %9")
            .arg(left)
            .arg(top)
            .arg(width)
            .arg(height)
            .arg(form_->Left())
            .arg(form_->Top())
            .arg(form_->Width())
            .arg(form_->Height())
            .arg(h);
    }
    // An empty string means every rule held.
    return QString();
  }

  // The number of colour-button clicks applied so far.
  int Answers() const { return answers_; }

 private:
  int Speed() { return form_->UdSebes->Position(); }

  std::optional<TColor> AnswerFor(const Action& x) {
    // By d % 6: 0 cancels the dialog, 1 to 3 give named colours, and 4 or 5 (a third of the draws)
    // use the low 24 bits of d as the colour.
    switch (x.d % 6) {
      case 0:
        return std::nullopt;
      case 1:
        return clMoneyGreen;
      case 2:
        return clWindowText;
      case 3:
        return clInfoBk;
      default:
        return static_cast<TColor>(x.d & 0xFFFFFF);
    }
  }

  // The label shows the text field's text, or "???" when it does not sort after a single space.
  QString CaptionProblem() {
    const QString text = form_->EdSzoveg->Text();
    // Latches on the first text that differs from the default, so the startup caption is never
    // checked against the default text.
    if (text != QStringLiteral("Hírfutár")) textChanged_ = true;
    if (!textChanged_) return QString();
    const QByteArray bytes = text.toUtf8();
    const bool after = bytes.size() > 1
                           ? static_cast<unsigned char>(bytes[0]) >= 0x20
                           : bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) > 0x20;
    const QString expected = after ? text : QStringLiteral("???");
    if (form_->LabHir->Caption() != expected)
      return QStringLiteral("caption \"%1\" for the text \"%2\"")
          .arg(form_->LabHir->Caption().left(40), text.left(40));
    return QString();
  }

  QLineEdit* Field(std::uint32_t which) {
    // By which % 3: the text field, the speed field or the size box.
    switch (which % 3) {
      case 0:
        return form_->EdSzoveg->LineEdit();
      case 1:
        return form_->EdSebes->LineEdit();
      default:
        return form_->SeMeret->LineEdit();
    }
  }

  void FocusField(QLineEdit* field) {
    // Focus is set through the control's own SetFocus rather than on the inner line edit.
    if (field == form_->EdSzoveg->LineEdit())
      form_->EdSzoveg->SetFocus();
    else if (field == form_->EdSebes->LineEdit())
      form_->EdSebes->SetFocus();
    else
      form_->SeMeret->SetFocus();
  }

  // Presses an arrow until it has clicked `repeats` times by itself (the first click after
  // 400 ms, then every 100 ms), then lets go.
  void Hold(QToolButton* arrow, int repeats) {
    int clicks = 0;
    // Counts the arrow's own clicks from auto-repeat. qWait keeps the event loop running so the
    // repeat timer can fire, and the loop gives up after 5 seconds.
    auto counter = QObject::connect(arrow, &QToolButton::clicked, arrow, [&clicks] { ++clicks; });
    QTest::mousePress(arrow, Qt::LeftButton);
    QElapsedTimer waited;
    waited.start();
    while (clicks < repeats && waited.elapsed() < 5000) QTest::qWait(10);
    QTest::mouseRelease(arrow, Qt::LeftButton);
    // Disconnected before returning, because the slot holds a reference to the local counter.
    QObject::disconnect(counter);
  }

  QPoint PauseSpot() const {
    // The pause button's centre in client coordinates. The mouse actions send their events to the
    // client widget at this point.
    const QRect r = form_->SbPause->BoundsRect();
    return r.center();
  }

  void Apply(const Action& x, int& left, int& top, int& width, int& height) {
    TForm1& f = *form_;
    switch (x.kind) {
      case Kind::Tick:
        // Calls the timer's handler directly, as a timer event would, through SafeCall.
        Application->SafeCall([&f] { f.Timer1->OnTimer()(f.Timer1); });
        break;
      case Kind::PauseClick:
        Application->SafeCall([&f] { f.SbPause->Click(); });
        break;
      case Kind::PauseMouse:
        QTest::mouseClick(f.ClientWidget(), Qt::LeftButton, {}, PauseSpot());
        break;
      case Kind::PauseDouble:
        // A click, then a double click, then a lone release at the same point.
        QTest::mouseClick(f.ClientWidget(), Qt::LeftButton, {}, PauseSpot());
        QTest::mouseDClick(f.ClientWidget(), Qt::LeftButton, {}, PauseSpot());
        QTest::mouseRelease(f.ClientWidget(), Qt::LeftButton, {}, PauseSpot());
        break;
      case Kind::StopClick:
        QTest::mouseClick(f.BbStop->Widget(), Qt::LeftButton);
        break;
      case Kind::StopDouble:
        QTest::mouseClick(f.BbStop->Widget(), Qt::LeftButton);
        QTest::mouseDClick(f.BbStop->Widget(), Qt::LeftButton);
        QTest::mouseRelease(f.BbStop->Widget(), Qt::LeftButton);
        break;
      case Kind::ColourClick:
        // Counted before the click, which opens the dialog that answers with answer_.
        ++answers_;
        QTest::mouseClick(f.BbSzin->Widget(), Qt::LeftButton);
        break;
      case Kind::SpeedArrow:
        QTest::mouseClick(speedArrows_.at(x.a % 2), Qt::LeftButton);
        break;
      case Kind::SpeedArrowDouble: {
        QToolButton* arrow = speedArrows_.at(x.a % 2);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QTest::mouseDClick(arrow, Qt::LeftButton);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        break;
      }
      case Kind::SpeedArrowHeld:
        // One to four repeats.
        Hold(speedArrows_.at(x.a % 2), static_cast<int>(x.b % 4) + 1);
        break;
      case Kind::SizeArrow:
        QTest::mouseClick(sizeArrows_.at(x.a % 2), Qt::LeftButton);
        break;
      case Kind::SizeArrowHeld:
        Hold(sizeArrows_.at(x.a % 2), static_cast<int>(x.b % 4) + 1);
        break;
      case Kind::ArrowKey: {
        QLineEdit* field = x.a % 2 == 0 ? f.EdSebes->LineEdit() : f.SeMeret->LineEdit();
        FocusField(field);
        const Qt::Key key = x.b % 2 == 0 ? Qt::Key_Up : Qt::Key_Down;
        // One to six presses; every press after the first is flagged as auto-repeated.
        const int repeats = static_cast<int>(x.c % 6) + 1;
        // A held key: one press, then presses flagged as auto-repeated.
        for (int i = 0; i < repeats; ++i) {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
          QCoreApplication::sendEvent(field, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &release);
        break;
      }
      case Kind::Type: {
        QLineEdit* field = Field(x.a);
        FocusField(field);
        const QString text = MakeText(x.text, false);
        for (qsizetype i = 0; i < text.size(); ++i) {
          const QChar c = text.at(i);
          const char16_t u = c.unicode();
          // Tab, return, newline, escape and backspace are sent as named keys. Printable ASCII
          // goes by character, and other characters below 0x80 (other controls and 0x7F) go as
          // text of an unknown key. Everything above goes as text, with a surrogate pair kept in
          // one event so an emoji arrives whole, while a lone surrogate goes alone.
          if (u == u'\t' || u == u'\r' || u == u'\n' || u == 0x1B || u == 0x08) {
            // Tab, return, escape and backspace act as the keys they are.
            static const std::pair<char16_t, Qt::Key> named[] = {{u'\t', Qt::Key_Tab},
                                                                 {u'\r', Qt::Key_Return},
                                                                 {u'\n', Qt::Key_Enter},
                                                                 {0x1B, Qt::Key_Escape},
                                                                 {0x08, Qt::Key_Backspace}};
            // "\r" maps to Return and "\n" to Enter.
            for (const auto& [ch, key] : named)
              if (ch == u) QTest::keyClick(field, key);
          } else if (u >= 0x20 && u < 0x7F) {
            QTest::keyClick(field, static_cast<char>(u));
          } else if (u < 0x80) {
            // Other control characters arrive as text of an unnamed key.
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
          } else {
            QString unit(c);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
              unit += text.at(++i);
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, unit, Qt::NoModifier);
          }
        }
        break;
      }
      case Kind::Insert: {
        QLineEdit* field = Field(x.a);
        // Half the time the insert replaces the whole text. Insert works without focus and may use
        // a long text.
        if (x.b % 2 == 0) field->selectAll();
        field->insert(MakeText(x.text, true));
        break;
      }
      case Kind::Paste: {
        QLineEdit* field = Field(x.a);
        FocusField(field);
        QGuiApplication::clipboard()->setText(MakeText(x.text, true));
        if (x.b % 2 == 0) field->selectAll();
        // Half of the pastes call paste(), the other half press ctrl+V.
        if (x.c % 2 == 0)
          field->paste();
        else
          QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        break;
      }
      case Kind::InputMethod: {
        QLineEdit* field = Field(x.a);
        FocusField(field);
        // A preedit string first, then a separate event commits a different text (seed + 1) in its
        // place.
        QInputMethodEvent preedit(MakeText(x.text, false), {});
        QCoreApplication::sendEvent(field, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(MakeText(x.text + 1, false));
        QCoreApplication::sendEvent(field, &commit);
        break;
      }
      case Kind::EditKey: {
        QLineEdit* field = Field(x.a);
        FocusField(field);
        static const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Backspace, Qt::NoModifier},
            {Qt::Key_Delete, Qt::NoModifier},
            {Qt::Key_Home, Qt::NoModifier},
            {Qt::Key_End, Qt::ShiftModifier},
            {Qt::Key_A, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_X, Qt::ControlModifier},
            {Qt::Key_C, Qt::ControlModifier},
            {Qt::Key_Escape, Qt::NoModifier},
            {Qt::Key_Left, Qt::ShiftModifier},
            {Qt::Key_Right, Qt::NoModifier},
            {Qt::Key_Return, Qt::NoModifier},
            {Qt::Key_Return, Qt::ShiftModifier},
            {Qt::Key_Enter, Qt::NoModifier},
        };
        // b chooses one of the 15 entries.
        const auto& k = keys[x.b % (sizeof keys / sizeof keys[0])];
        // Select-all then delete now and then, so long texts do not pile up.
        if (x.c % 3 == 0) {
          QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
          QTest::keyClick(field, Qt::Key_Delete);
        } else {
          QTest::keyClick(field, k.first, k.second);
        }
        break;
      }
      case Kind::FocusedKey: {
        // Keys go to whatever has the focus, or to the window when nothing does.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr) target = f.Window();
        static const Qt::Key keys[] = {Qt::Key_Tab,   Qt::Key_Backtab, Qt::Key_Return,
                                       Qt::Key_Space, Qt::Key_Up,      Qt::Key_Down};
        QTest::keyClick(target, keys[x.a % 6]);
        break;
      }
      case Kind::Focus: {
        TWinControl* controls[] = {f.EdSzoveg, f.SeMeret, f.EdSebes, f.BbSzin, f.BbStop};
        controls[x.a % 5]->SetFocus();
        break;
      }
      case Kind::Resize: {
        // By v % 4: 0 gives -50..149, 1 gives 0..small-1, and 2 or 3 give small..small+large-1.
        // For example, a width with v = 1203 (1203 % 4 = 3) gives 240 + 1203 % 1200 = 243, and v =
        // 5 gives 5 % 240 = 5.
        auto pick = [](std::uint32_t v, int small, int large) {
          // Mostly near and below the minimum, sometimes large, sometimes negative.
          switch (v % 4) {
            case 0:
              return static_cast<int>(v % 200) - 50;
            case 1:
              return static_cast<int>(v % static_cast<std::uint32_t>(small));
            default:
              return small + static_cast<int>(v % static_cast<std::uint32_t>(large));
          }
        };
        // Left ranges over -100..799 and top over -100..599. All four values go back to Step
        // through the out parameters so it can check exactly these.
        left = static_cast<int>(x.a % 900) - 100;
        top = static_cast<int>(x.b % 700) - 100;
        width = pick(x.c, 240, 1200);
        height = pick(x.d, 180, 900);
        f.SetBounds(left, top, width, height);
        break;
      }
      case Kind::ClientMouse: {
        const QSize size = f.ClientWidget()->size();
        // Taking the draws modulo the client size keeps the points inside the client area, with
        // max(1, …) guarding a zero size. Half the time the release lands where the press did.
        const QPoint from(static_cast<int>(x.a % std::max(1, size.width())),
                          static_cast<int>(x.b % std::max(1, size.height())));
        const QPoint to = x.c % 2 == 0 ? from
                                       : QPoint(static_cast<int>(x.c % std::max(1, size.width())),
                                                static_cast<int>(x.d % std::max(1, size.height())));
        QTest::mousePress(f.ClientWidget(), Qt::LeftButton, {}, from);
        // A move with the left button held, sent between the press and the release.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), f.ClientWidget()->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.ClientWidget(), &move);
        QTest::mouseRelease(f.ClientWidget(), Qt::LeftButton, {}, to);
        break;
      }
      case Kind::PointerMove: {
        // Over the label mostly, elsewhere in and around the window otherwise.
        QPoint p;
        if (x.a % 2 == 0) {
          const QRect r = f.LabHir->BoundsRect();
          p = QPoint(r.left() + static_cast<int>(x.b % std::max(1, r.width())),
                     r.top() + static_cast<int>(x.c % std::max(1, r.height())));
        } else {
          // -50..649 across and -50..449 down, so the point may lie outside the client area.
          p = QPoint(static_cast<int>(x.b % 700) - 50, static_cast<int>(x.c % 500) - 50);
        }
        QCursor::setPos(f.ClientWidget()->mapToGlobal(p));
        Application->MouseIdle();
        break;
      }
      case Kind::HoverHandlers:
        // The handler is called with the label as sender, not through a real pointer crossing.
        Application->SafeCall([&f, &x] {
          if (x.a % 2 == 0)
            f.LabHirMouseEnter(f.LabHir);
          else
            f.LabHirMouseLeave(f.LabHir);
        });
        break;
      case Kind::Events:
        QCoreApplication::processEvents();
        break;
      // Never drawn by MakeWalk; listed so the switch covers every enumerator.
      case Kind::Count:
        break;
    }
  }

  std::uint64_t seed_;
  std::unique_ptr<TForm1> form_;
  QStringList errors_;
  std::optional<TColor> answer_;
  QList<QToolButton*> speedArrows_;
  QList<QToolButton*> sizeArrows_;
  // Latches for the interval rule and the caption rule, set at most once per run.
  bool speedChanged_ = false;
  bool textChanged_ = false;
  // Incremented on each ColourClick.
  int answers_ = 0;
};

// Runs the chosen actions of a walk on a fresh window; the position (in `chosen`) of the first
// action after which a rule failed, or -1.
// Milliseconds spent per kind of action, for choosing the mix.
std::vector<double> spent(static_cast<std::size_t>(Kind::Count), 0.0);

int Replay(std::uint64_t seed, const std::vector<Action>& walk, const std::vector<int>& chosen,
           QString* why = nullptr) {
  // Every replay starts from a fresh window, so no state carries over between replays. spent
  // accumulates across all replays, the shrinking ones included.
  Run run(seed);
  QElapsedTimer clock;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Action& action = walk[static_cast<std::size_t>(chosen[i])];
    clock.start();
    const QString problem = run.Step(action);
    spent[static_cast<std::size_t>(action.kind)] += clock.nsecsElapsed() / 1e6;
    if (!problem.isEmpty()) {
      if (why != nullptr) *why = problem;
      // The returned position indexes chosen, not the walk.
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Delta debugging: drops ever smaller slices of the failing list as long as it still fails.
std::vector<int> Shrink(std::uint64_t seed, const std::vector<Action>& walk,
                        std::vector<int> failing) {
  using Clock = std::chrono::steady_clock;
  // Shrinking stops after two minutes and returns the shortest failing list found so far.
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  std::size_t parts = 2;
  while (failing.size() > 1 && Clock::now() < deadline) {
    // The slice size is rounded up. For example, ten actions in two parts give slices of 5, so the
    // list without [0,5) is tried, then the list without [5,10).
    const std::size_t slice = (failing.size() + parts - 1) / parts;
    bool dropped = false;
    for (std::size_t start = 0; start < failing.size() && Clock::now() < deadline; start += slice) {
      std::vector<int> rest(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(start));
      rest.insert(
          rest.end(),
          failing.begin() + static_cast<std::ptrdiff_t>(std::min(failing.size(), start + slice)),
          failing.end());
      if (rest.empty()) continue;
      const int at = Replay(seed, walk, rest);
      if (at >= 0) {
        // Actions after the new failure point are dropped too, and the next round uses one part
        // fewer, never below two.
        rest.resize(static_cast<std::size_t>(at) + 1);
        failing = rest;
        parts = std::max<std::size_t>(2, parts - 1);
        dropped = true;
        break;
      }
    }
    if (!dropped) {
      // When not even one single action can be removed, the list is as short as this search gets;
      // otherwise each slice is halved, down to one action per slice.
      if (slice == 1) break;
      parts = std::min(failing.size(), parts * 2);
    }
  }
  return failing;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  bool ok = false;
  // Base 0 reads decimal, "0x" as hexadecimal, and a leading 0 as octal. An unset or unreadable
  // variable gives the fallback.
  const std::uint64_t v = qEnvironmentVariable(name).toULongLong(&ok, 0);
  return ok ? v : fallback;
}

}  // namespace

class MonkeyTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    Application->Initialize();
    // The handler is installed once for the whole test and restored in cleanupTestCase.
    previousHandler = qInstallMessageHandler(GatherMessages);
  }
  void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
  void randomWalk();
};

void MonkeyTest::randomWalk() {
  const std::uint64_t seed = EnvNumber("HIRFUT_MONKEY_SEED", 20261216);
  const int count = static_cast<int>(EnvNumber("HIRFUT_MONKEY_ACTIONS", 100000));
  std::printf("monkey: HIRFUT_MONKEY_SEED=%llu HIRFUT_MONKEY_ACTIONS=%d\n",
              static_cast<unsigned long long>(seed), count);
  std::fflush(stdout);
  const std::vector<Action> walk = MakeWalk(seed, count);
  std::vector<int> chosen;
  const QString only = qEnvironmentVariable("HIRFUT_MONKEY_ONLY");
  if (!only.isEmpty()) {
    // Indices outside the walk are dropped; the given order and any duplicates are kept.
    for (const QString& s : only.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      const int i = s.trimmed().toInt();
      if (i >= 0 && i < count) chosen.push_back(i);
    }
  } else {
    for (int i = 0; i < count; ++i) chosen.push_back(i);
  }

  QElapsedTimer clock;
  clock.start();
  std::vector<int> kinds(static_cast<std::size_t>(Kind::Count), 0);
  // Per-kind counts of the chosen actions, printed next to the time each kind took.
  for (int i : chosen) ++kinds[static_cast<std::size_t>(walk[static_cast<std::size_t>(i)].kind)];
  QString why;
  const int at = Replay(seed, walk, chosen, &why);
  std::printf("monkey: %zu actions in %.1f s\n", chosen.size(), clock.elapsed() / 1000.0);
  for (std::size_t k = 0; k < kinds.size(); ++k)
    std::printf("  %-16s %6d  %8.0f ms\n", KindName(static_cast<Kind>(k)), kinds[k], spent[k]);
  if (!warnings.isEmpty()) {
    std::printf("monkey: Qt said (each once):\n");
    for (const QString& w : warnings) std::printf("  %s\n", qPrintable(w.left(200)));
  }
  // A run without failure ends here, after its report.
  if (at < 0) return;

  const int failedAction = chosen[static_cast<std::size_t>(at)];
  std::printf("monkey: FAILED after action %d (%s): %s\n", failedAction,
              qPrintable(Describe(walk[static_cast<std::size_t>(failedAction)])), qPrintable(why));
  // Only actions up to the failing one take part in shrinking.
  chosen.resize(static_cast<std::size_t>(at) + 1);
  const std::vector<int> shortest = Shrink(seed, walk, chosen);
  QString whyShort;
  // Replayed once more to get the shortened list's own reason, which may differ from the first.
  Replay(seed, walk, shortest, &whyShort);
  QStringList indices;
  std::printf("monkey: shortest failing list (%zu actions): %s\n", shortest.size(),
              qPrintable(whyShort));
  for (int i : shortest) {
    std::printf("  #%d %s\n", i, qPrintable(Describe(walk[static_cast<std::size_t>(i)])));
    // Indices gathered in the form HIRFUT_MONKEY_ONLY reads back.
    indices << QString::number(i);
  }
  std::printf(
      "monkey: replay with HIRFUT_MONKEY_SEED=%llu HIRFUT_MONKEY_ACTIONS=%d "
      "HIRFUT_MONKEY_ONLY=%s\n",
      static_cast<unsigned long long>(seed), count, qPrintable(indices.join(',')));
  std::fflush(stdout);
  // The failure names the first failing action of the full run, not the shortened list.
  QFAIL(qPrintable(QStringLiteral("seed %1, action %2: %3").arg(seed).arg(failedAction).arg(why)));
}

QTEST_MAIN(MonkeyTest)
#include "test_monkey.moc"
