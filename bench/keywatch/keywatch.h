#pragma once
// Screen captures of one window every few milliseconds, on a thread and an X connection of their
// own, so that what the window shows between two of its own steps is seen too. Each capture
// counts the pixels near the window's key colour (within 12 levels on every channel), which must
// never show, and the black pixels outside a rectangle of the window's own standing black (the
// settings panel, whose fields and buttons are black-lined): with a text drawn in any colour but
// black, a black pixel there is a hole shown black or a stale copy of the text.
//
// Captures are counted in rows: Begin starts the next row, and every capture belongs to the row
// that was current when it was taken.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct KeyWatchRow {
  QString name;
  // What shows is counted in the row, not forbidden: a compositing manager starts or stops
  // beneath a window with an alpha channel (the moment the X server shows its holes black), or
  // none runs
  // and the X server composites that window itself (its pixels reach the screen after its
  // shape, and a step can show black for a capture), or a new window manager frames the window
  // (its frame shows until the window has answered the Expose of its new place).
  bool moment = false;
  long captures = 0;
  long keyCaptures = 0, keyPixels = 0, keyMost = 0;
  long blackCaptures = 0, blackPixels = 0, blackMost = 0;
  // Captures where the text shows torn: fewer than 85 % of the row's usual count of pixels in
  // the text's colour (outside the settings panel), in rows whose text stays whole in the clear.
  long tornCaptures = 0;
  std::vector<long> textPixels;
  // When the first and the last capture with either came, in ms after the row began (-1: none).
  long firstMs = -1, lastMs = -1;
  bool Clean() const { return keyCaptures == 0 && blackCaptures == 0; }
};

class KeyWatch {
 public:
  static constexpr int kLevels = 12;
  static bool NearKey(QRgb c, QRgb key = 0xC0DCC0);
  static bool Black(QRgb c);

  explicit KeyWatch(int everyMs = 5);
  ~KeyWatch();
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  // Opens the connection to the display in DISPLAY and starts capturing; false where there is no
  // display or no MIT-SHM.
  bool Start();
  void Stop();
  // The window to capture (0: none, nothing is counted), and its rectangle of standing black in
  // its own coordinates. Returns once a capture under way is done: after Follow(0) the window
  // can go.
  void Follow(uint32_t window, const QRect& standingBlack);
  // The text's colour, whose pixels a row counts for torn steps (invalid: none counted).
  void CountText(QRgb colour, bool count);
  void Begin(const QString& row, bool moment = false);
  // The first captures with a finding are saved as PNG files PREFIX<row>-<n>.png (the key colour
  // magenta, the black counted cyan), `most` of them per row.
  void SaveTo(const QString& prefix, int most = 3);
  std::vector<KeyWatchRow> Rows() const;
  long Late() const { return late_; }
  // How many captures in a row, up to the last, showed neither the key colour nor black.
  long CleanRun() const { return cleanRun_; }

 private:
  void Loop();
  bool Capture(std::vector<QRgb>& pixels, QRect& onScreen, QRect& black);

  const int everyMs_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<long> late_{0};
  std::atomic<long> cleanRun_{0};
  mutable std::mutex mutex_;
  // Held by the capture thread for the whole of a capture.
  std::mutex captureMutex_;
  QRgb text_ = 0;
  bool countText_ = false;
  uint32_t window_ = 0;
  QRect standingBlack_;
  std::vector<KeyWatchRow> rows_;
  std::vector<long> rowStart_;  // ms on the monotonic clock
  std::vector<int> saved_;
  QString savePrefix_;
  int saveMost_ = 0;
  struct Connection;
  Connection* x_ = nullptr;
};
