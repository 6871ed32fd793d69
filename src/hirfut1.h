#pragma once
// The ticker's main window: its controls and its event handlers. Its stored layout, with the
// program's language and style, is entered in the layer when the program starts (hirfut1.cpp).

#include "forms/forms.h"

class TForm1 : public TForm {
 public:
  using TForm::TForm;

  TLabel* LabHir = nullptr;
  TEdit* EdSzoveg = nullptr;
  TTimer* Timer1 = nullptr;
  TColorDialog* CdSzoveg = nullptr;
  TSpinEdit* SeMeret = nullptr;
  TEdit* EdSebes = nullptr;
  TUpDown* UdSebes = nullptr;
  TBitBtn* BbSzin = nullptr;
  TBevel* Bevel1 = nullptr;
  TSpeedButton* SbPause = nullptr;
  TBitBtn* BbStop = nullptr;

  void EdSzovegChange(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void FormCreate(TObject* Sender);
  void SeMeretChange(TObject* Sender);
  void BbSzinClick(TObject* Sender);
  void FormCanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
  void FormResize(TObject* Sender);
  void EdSebesChange(TObject* Sender);
  void LabHirMouseEnter(TObject* Sender);
  void LabHirMouseLeave(TObject* Sender);
  void SbPauseClick(TObject* Sender);
  void BbStopClick(TObject* Sender);
};

// The button pictures of the layout: 32 x 16 strips, the normal picture and its disabled twin.
QImage PausePicture();
QImage ColorPicture();
QImage StopPicture();

extern TForm1* Form1;
