/*
 * Holds the ticker window's behaviour: the handlers that move, blink, restyle and pause the label,
 * the button pictures, and the stored layout that builds every control and binds each event to its
 * handler. A namespace-scope initializer registers the layout reader, together with the Hungarian
 * language and the Fusion style, before main runs, so CreateForm can read the layout; the create
 * handler then seeds the random generator. On each tick the timer moves the label by the up-down's
 * position. The pause button, the stop button and the speed field all change that speed, and
 * EdSebesChange switches the timer between a 50 ms glide and a 1 s blink.
 */
#include "hirfut1.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Filled when Application->CreateForm makes the window in main; Timer1Timer reads the client
// area's size through this pointer.
TForm1* Form1 = nullptr;

// ---------------------------------------------------------------------------------------------
// Handlers

void TForm1::EdSzovegChange(TObject*) {
  // A text counts when it sorts after a single space, byte by byte: an empty field, a lone space
  // or a text that starts with a control character shows "???".
  const QByteArray text = EdSzoveg->Text().toUtf8();
  static const char space[] = " ";
  // The first range is the space alone, since its end is space + 1 and the terminator is left out.
  // The test is therefore true exactly when the text, as unsigned UTF-8 bytes, sorts above " ".
  // "a" (0x61) and " x" (same start, but longer) pass. "\tx" (0x09 < 0x20) fails, and so does " "
  // itself, since equal is not less. The bytes of accented letters are 0x80 or more, so they pass.
  const bool after = std::lexicographical_compare(
      reinterpret_cast<const unsigned char*>(space),
      reinterpret_cast<const unsigned char*>(space) + 1,
      reinterpret_cast<const unsigned char*>(text.constData()),
      reinterpret_cast<const unsigned char*>(text.constData()) + text.size());
  if (after) {
    LabHir->SetCaption(EdSzoveg->Text());
  } else {
    LabHir->SetCaption(QStringLiteral("???"));
  }
}

void TForm1::Timer1Timer(TObject*) {
  const int clientWidth = Form1->ClientWidth();
  const int left = LabHir->Left();
  // The label moves by the up-down's position, so a positive speed makes it leave on the right and
  // a negative one on the left. Each wrap restarts it wholly outside the client area, at a top
  // drawn with Random from the client height less the label's height. The left test sums in long
  // long: with left -400 and width 357 it gives -43 < 0, so the label wraps to ClientWidth.
  if (clientWidth < left) {
    // Gone past the right edge: in again from just beyond the left edge, at a new height.
    LabHir->SetLeft(-LabHir->Width());
    LabHir->SetTop(Random(Form1->ClientHeight() - LabHir->Height()));
  } else if (static_cast<long long>(left) + LabHir->Width() < 0) {
    // Gone past the left edge: in again from just beyond the right edge.
    LabHir->SetLeft(Form1->ClientWidth());
    LabHir->SetTop(Random(Form1->ClientHeight() - LabHir->Height()));
  } else {
    // A negative position moves the label left; at speed 0 it stays where it is.
    LabHir->SetLeft(left + UdSebes->Position());
  }
  // A moving text is shown normally; a standing one blinks.
  if (UdSebes->Position() != 0) {
    LabHir->SetEnabled(true);
  } else {
    // At speed 0 the enabled state flips on every tick, which makes the label blink. EdSebesChange
    // sets a 1000 ms interval for that speed, so the label changes once a second.
    LabHir->SetEnabled(!LabHir->Enabled());
  }
}

void TForm1::FormCreate(TObject*) {
  // Seeds the generator behind Timer1Timer's Random, so the heights at which the label comes back
  // differ from run to run.
  Randomize();
}

void TForm1::SeMeretChange(TObject*) {
  // SeMeret keeps its value between 8 and 80 in steps of 2, so the label's size stays within that
  // range.
  LabHir->Font()->SetSize(SeMeret->Value());
}

void TForm1::BbSzinClick(TObject*) {
  // Execute gives false when the dialog is cancelled, and the colour is then left as it was.
  // Picking the key colour, clMoneyGreen, makes the text itself see-through.
  if (CdSzoveg->Execute()) LabHir->Font()->SetColor(CdSzoveg->Color());
}

void TForm1::FormCanResize(TObject*, int&, int& NewHeight, bool&) {
  // The window may not be made so short that the text's bottom edge leaves the client area.
  const long long needed =
      static_cast<long long>(LabHir->Top()) + LabHir->Height() + (Height() - ClientHeight());
  // Height() - ClientHeight() is the border and title bar. Example: a label at top 80, 37 pixels
  // high, with 37 pixels of border and title, needs 154. A request for 120 is raised to 154; one
  // for 200 passes unchanged. The sum is taken in long long and capped at INT_MAX, so a far-off
  // label cannot overflow int.
  if (needed > NewHeight) NewHeight = static_cast<int>(std::min<long long>(needed, INT_MAX));
}

void TForm1::FormResize(TObject*) {}

void TForm1::EdSebesChange(TObject*) {
  // Speed 0 is the standing state: a 1 s tick drives Timer1Timer's blink, and Stop is disabled.
  // Any other speed glides on a 50 ms tick and pops the pause button up, since the ticker is no
  // longer paused.
  if (UdSebes->Position() == 0) {
    Timer1->SetInterval(1000);
    BbStop->SetEnabled(false);
  } else {
    Timer1->SetInterval(50);
    BbStop->SetEnabled(true);
    SbPause->SetDown(false);
  }
}

void TForm1::LabHirMouseEnter(TObject*) {
  // Style() is a set: + adds strikeout and the - in LabHirMouseLeave takes it away again, so
  // italic and any other style stay as they are.
  LabHir->Font()->SetStyle(LabHir->Font()->Style() + TFontStyle::fsStrikeOut);
}

void TForm1::LabHirMouseLeave(TObject*) {
  LabHir->Font()->SetStyle(LabHir->Font()->Style() - TFontStyle::fsStrikeOut);
}

void TForm1::SbPauseClick(TObject*) {
  // The up-down keeps the speed within -20..20, so it fits in int16. Pausing a moving ticker
  // stores its speed in the button's Tag and sets 0; a click while standing restores the stored
  // speed. Example: -5 is stored as Tag -5; -5 & 0xFFFF is 0xFFFB, and the int16 cast turns that
  // back into -5.
  const std::int16_t speed = UdSebes->Position();
  if (speed != 0) {
    SbPause->SetTag(speed);
    UdSebes->SetPosition(0);
  } else {
    UdSebes->SetPosition(static_cast<std::int16_t>(SbPause->Tag() & 0xFFFF));
  }
}

void TForm1::BbStopClick(TObject*) {
  // Goes through the associated speed field rather than the up-down, so that the field's OnChange,
  // EdSebesChange, runs and sets the standing state.
  EdSebes->SetText(QStringLiteral("0"));
}

// ---------------------------------------------------------------------------------------------
// Pictures

namespace {
// One 16 x 16 picture per list of rows; '.' is the transparent olive of the bottom-left pixel.
QImage Picture(const char* const rows[16]) {
  // The strip is 32 x 16: the normal picture fills the left half and DisabledPicture's version of
  // it the right half. Every pixel is olive until it is drawn.
  QImage image(32, 16, QImage::Format_RGB32);
  const QRgb olive = qRgb(128, 128, 0);
  image.fill(olive);
  QImage single(16, 16, QImage::Format_RGB32);
  single.fill(olive);
  for (int y = 0; y < 16; ++y) {
    // A row shorter than 16 characters stops at its terminator and leaves the rest olive. Any
    // letter other than k, w, r, y or b is olive as well.
    for (int x = 0; x < 16 && rows[y][x] != '\0'; ++x) {
      QRgb c = olive;
      switch (rows[y][x]) {
        case 'k':
          c = qRgb(0, 0, 0);
          break;
        case 'w':
          c = qRgb(255, 255, 255);
          break;
        case 'r':
          c = qRgb(255, 0, 0);
          break;
        case 'y':
          c = qRgb(255, 255, 0);
          break;
        case 'b':
          c = qRgb(0, 0, 255);
          break;
        default:
          break;
      }
      single.setPixel(x, y, c);
    }
  }
  const QImage disabled = DisabledPicture(single);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      image.setPixel(x, y, single.pixel(x, y));
      image.setPixel(16 + x, y, disabled.pixel(x, y));
    }
  }
  // Sixteen colours: the strip is stored as a 4-bit palette image.
  return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}
}  // namespace

QImage PausePicture() {
  static const char* const rows[16] = {
      "................", ".kkkkkkkkkkkkkk.", ".kwwwwwwwwwwwwk.", ".kw..........wk.",
      ".kw..kk..kk..wk.", ".kw..kk..kk..wk.", ".kw..kk..kk..wk.", ".kw..kk..kk..wk.",
      ".kw..kk..kk..wk.", ".kw..kk..kk..wk.", ".kw..kk..kk..wk.", ".kw..kk..kk..wk.",
      ".kw..........wk.", ".kwwwwwwwwwwwwk.", ".kkkkkkkkkkkkkk.", "................"};
  return Picture(rows);
}

QImage ColorPicture() {
  static const char* const rows[16] = {
      "................", ".....kkkkkk.....", "...kkwwwwwwkk...", "..kwwwwwwwwwwk..",
      "..kwrrrwwywwwk..", ".kwwrrrwyyywwwk.", ".kwwrrrwwywwwwk.", ".kwwwwwwwwwwwwk.",
      ".kwwwwwwbwwwwwk.", ".kwwwwwbbbwwwwk.", "..kwwwbbbbbwwk..", "..kwwwwwwwwwwk..",
      "...kkwwwwwwkk...", ".....kkkkkk.....", "................", "................"};
  return Picture(rows);
}

QImage StopPicture() {
  static const char* const rows[16] = {
      "................", ".....rrrrr......", "...rrr...rrr....", "..rr.......rr.r.",
      "..r....kk...rrr.", ".rr....kk....rr.", ".r.....kk.......", ".r.....kk.......",
      ".r.....kk.......", ".r.....kk.......", ".rr.............", "..r....kk....r..",
      "..rr...kk...rr..", "...rrr....rrr...", ".....rrrrrr.....", "................"};
  return Picture(rows);
}

// ---------------------------------------------------------------------------------------------
// Layout

namespace {

// The window's stored layout: its settings, its controls with theirs, and the binding of each
// event to its handler. The form is loading while it is read; the create event and the native
// window come after it (ReadStoredLayout).
void ReadForm1Layout(TForm1& f) {
  // Wraps a member handler as a TNotifyEvent that calls it on f. The closure holds f by reference,
  // so the form must outlive every control and timer it is given to. FormCanResize takes more
  // arguments, so it gets a lambda of its own below.
  auto bind = [&f](void (TForm1::*handler)(TObject*)) -> TNotifyEvent {
    return [&f, handler](TObject* sender) { (f.*handler)(sender); };
  };

  f.SetName(QStringLiteral("Form1"));
  f.SetBounds(177, 107, 418, 249);
  f.SetBorderWidth(4);
  f.SetCaption(QStringLiteral("Hírfutár"));
  f.SetColor(clMoneyGreen);
  // The form's colour is also its transparent colour, so its bare background is shown see-through,
  // and so are the fields later coloured clMoneyGreen; the label is drawn transparent over it.
  f.SetTransparentColor(true);
  f.SetTransparentColorValue(clMoneyGreen);
  f.SetAlphaBlendValue(0);
  f.SetConstraints(228, 160);
  f.Font()->SetName(QStringLiteral("MS Sans Serif"));
  f.Font()->SetHeight(-12);
  f.Font()->SetColor(clWindowText);
  f.SetScrollBarsVisible(false, false);
  f.SetShowHint(true);
  f.SetPosition(TPosition::poScreenCenter);
  f.SetPixelsPerInch(96);
  f.SetTextHeight(13);
  f.OnCreate = bind(&TForm1::FormCreate);
  f.OnCanResize = [&f](TObject* s, int& w, int& h, bool& r) { f.FormCanResize(s, w, h, r); };
  f.OnResize = bind(&TForm1::FormResize);

  f.LabHir = new TLabel(&f);
  f.LabHir->SetName(QStringLiteral("LabHir"));
  f.LabHir->SetParent(&f);
  f.LabHir->SetBounds(32, 80, 357, 37);
  f.LabHir->SetCaption(QStringLiteral("Ébresztő!  Még óra van!"));
  f.LabHir->Font()->SetName(QStringLiteral("MS Sans Serif"));
  f.LabHir->Font()->SetHeight(-32);
  f.LabHir->Font()->SetStyle({TFontStyle::fsItalic});
  f.LabHir->Font()->SetColor(clWindowText);
  f.LabHir->SetTransparent(true);
  f.LabHir->SetAutoSize(true);
  f.LabHir->OnMouseEnter = bind(&TForm1::LabHirMouseEnter);
  f.LabHir->OnMouseLeave = bind(&TForm1::LabHirMouseLeave);

  f.Bevel1 = new TBevel(&f);
  f.Bevel1->SetName(QStringLiteral("Bevel1"));
  f.Bevel1->SetParent(&f);
  f.Bevel1->SetBounds(1, 0, 208, 73);
  f.Bevel1->SetHint(QStringLiteral("Beállítások"));
  f.Bevel1->SetShape(TBevelShape::bsFrame);
  f.Bevel1->SetStyle(TBevelStyle::bsLowered);

  f.SbPause = new TSpeedButton(&f);
  f.SbPause->SetName(QStringLiteral("SbPause"));
  f.SbPause->SetParent(&f);
  f.SbPause->SetBounds(122, 40, 23, 22);
  f.SbPause->SetHint(QStringLiteral("Szünet"));
  f.SbPause->SetGroupIndex(1);
  f.SbPause->SetAllowAllUp(true);
  f.SbPause->SetFlat(true);
  f.SbPause->SetGlyph(TGlyph(PausePicture()));
  f.SbPause->OnClick = bind(&TForm1::SbPauseClick);

  f.EdSzoveg = new TEdit(&f);
  f.EdSzoveg->SetName(QStringLiteral("EdSzoveg"));
  f.EdSzoveg->SetParent(&f);
  f.EdSzoveg->SetBounds(8, 8, 193, 24);
  f.EdSzoveg->SetHint(QStringLiteral("Szöveg"));
  f.EdSzoveg->SetBevel(TBevelKind::bkSoft, TBevelCut::bvRaised, TBevelCut::bvNone);
  f.EdSzoveg->SetColor(clMoneyGreen);
  f.EdSzoveg->Font()->SetName(QStringLiteral("MS Sans Serif"));
  f.EdSzoveg->Font()->SetHeight(-13);
  f.EdSzoveg->Font()->SetColor(clWindowText);
  f.EdSzoveg->SetTabOrder(0);
  f.EdSzoveg->SetText(QStringLiteral("Hírfutár"));
  f.EdSzoveg->OnChange = bind(&TForm1::EdSzovegChange);

  f.SeMeret = new TSpinEdit(&f);
  f.SeMeret->SetName(QStringLiteral("SeMeret"));
  f.SeMeret->SetParent(&f);
  f.SeMeret->SetBounds(8, 40, 41, 22);
  f.SeMeret->SetHint(QStringLiteral("Méret"));
  f.SeMeret->SetColor(clMoneyGreen);
  f.SeMeret->SetCtl3D(false);
  f.SeMeret->Font()->Assign(*f.Font());
  f.SeMeret->SetMinValue(8);
  f.SeMeret->SetMaxValue(80);
  f.SeMeret->SetIncrement(2);
  f.SeMeret->SetTabOrder(1);
  f.SeMeret->SetValue(24);
  f.SeMeret->OnChange = bind(&TForm1::SeMeretChange);

  f.EdSebes = new TEdit(&f);
  f.EdSebes->SetName(QStringLiteral("EdSebes"));
  f.EdSebes->SetParent(&f);
  f.EdSebes->SetBounds(152, 40, 25, 21);
  f.EdSebes->SetHint(QStringLiteral("Sebesség"));
  f.EdSebes->SetBevel(TBevelKind::bkSoft, TBevelCut::bvRaised, TBevelCut::bvRaised);
  f.EdSebes->SetColor(clMoneyGreen);
  f.EdSebes->Font()->SetName(QStringLiteral("MS Sans Serif"));
  f.EdSebes->Font()->SetHeight(-12);
  f.EdSebes->Font()->SetColor(clWindowText);
  f.EdSebes->SetTabOrder(3);
  f.EdSebes->SetText(QStringLiteral("-5"));
  f.EdSebes->OnChange = bind(&TForm1::EdSebesChange);

  f.UdSebes = new TUpDown(&f);
  f.UdSebes->SetName(QStringLiteral("UdSebes"));
  f.UdSebes->SetParent(&f);
  f.UdSebes->SetBounds(177, 40, 24, 21);
  f.UdSebes->SetHint(QStringLiteral("Mozgás"));
  f.UdSebes->SetMin(-20);
  f.UdSebes->SetMax(20);
  f.UdSebes->SetIncrement(1);
  f.UdSebes->SetOrientation(TUDOrientation::udHorizontal);
  f.UdSebes->SetWrap(false);
  f.UdSebes->SetArrowKeys(true);
  f.UdSebes->SetTabOrder(4);
  f.UdSebes->SetTabStop(false);

  f.BbSzin = new TBitBtn(&f);
  f.BbSzin->SetName(QStringLiteral("BbSzin"));
  f.BbSzin->SetParent(&f);
  f.BbSzin->SetBounds(56, 40, 25, 22);
  f.BbSzin->SetHint(QStringLiteral("Szín"));
  f.BbSzin->SetDefault(true);
  f.BbSzin->SetGlyph(TGlyph(ColorPicture()));
  f.BbSzin->SetTabOrder(2);
  f.BbSzin->OnClick = bind(&TForm1::BbSzinClick);

  f.BbStop = new TBitBtn(&f);
  f.BbStop->SetName(QStringLiteral("BbStop"));
  f.BbStop->SetParent(&f);
  f.BbStop->SetBounds(88, 40, 25, 22);
  f.BbStop->SetHint(QStringLiteral("Stop"));
  f.BbStop->SetGlyph(TGlyph(StopPicture()));
  f.BbStop->SetTabOrder(5);
  f.BbStop->OnClick = bind(&TForm1::BbStopClick);

  f.Timer1 = new TTimer(&f);
  f.Timer1->SetName(QStringLiteral("Timer1"));
  // EdSebesChange replaces this interval with 50 or 1000 ms whenever the speed field changes.
  f.Timer1->SetInterval(500);
  f.Timer1->SetEnabled(true);
  f.Timer1->SetOnTimer(bind(&TForm1::Timer1Timer));

  f.CdSzoveg = new TColorDialog(&f);
  f.CdSzoveg->SetName(QStringLiteral("CdSzoveg"));
  f.CdSzoveg->SetCtl3D(true);

  // References between controls are resolved once every control exists.
  f.UdSebes->SetAssociate(f.EdSebes);
}

// Entered before main runs, so that the program's start-up and every test that builds a TForm1
// find them: the language and style by the time the application starts, the layout by the time
// Application->CreateForm makes the window.
const bool entered = [] {
  // The arrow and dialog texts replace the toolkit's own. qtbase_hu names Qt's Hungarian
  // translation catalogue.
  TLanguage hungarian;
  hungarian.toolkitCatalogue = QStringLiteral("qtbase_hu");
  hungarian.arrowLeft = QStringLiteral("Balra");
  hungarian.arrowRight = QStringLiteral("Jobbra");
  hungarian.arrowMore = QStringLiteral("Nagyobb");
  hungarian.arrowLess = QStringLiteral("Kisebb");
  hungarian.colorDialogCaption = QStringLiteral("Szín");
  SetLanguage(hungarian);
  TApplication::SetToolkitStyle({QStringLiteral("Fusion"), clInfoBk, clBlack});
  RegisterLayout(&ReadForm1Layout);
  return true;
}();
}  // namespace
