/*
 * Watches a window from a thread of its own: every few milliseconds its area of the screen is read
 * into an MIT-SHM segment, and each pixel is sorted as near the key colour, stray black outside a
 * standing-black rectangle, or near the text colour. Start opens an xcb connection and the segment
 * and then starts Loop; Stop ends the thread before the connection goes. Follow, CountText, Begin
 * and SaveTo set, under mutex_, what Loop reads. Each capture's counts go to the row begun last,
 * and Rows copies the rows out with torn captures counted where there are enough. captureMutex_ is
 * taken before mutex_ in both Follow and Loop.
 */
#include "keywatch.h"

#include "captureclock.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
long NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}
}  // namespace

struct KeyWatch::Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  QSize screen;
  int shmid = -1;
  void* data = nullptr;
  xcb_shm_seg_t seg = 0;
  // Undoes Start's steps in reverse, each only where it was reached, so a Start that fails halfway
  // leaves nothing open.
  ~Connection() {
    if (c != nullptr && seg != 0) xcb_shm_detach(c, seg);
    if (data != nullptr) shmdt(data);
    if (c != nullptr) xcb_disconnect(c);
  }
};

bool KeyWatch::NearKey(QRgb c, QRgb key) {
  return std::abs(qRed(c) - qRed(key)) <= kLevels && std::abs(qGreen(c) - qGreen(key)) <= kLevels &&
         std::abs(qBlue(c) - qBlue(key)) <= kLevels;
}

bool KeyWatch::Black(QRgb c) {
  return qRed(c) <= 0x20 && qGreen(c) <= 0x20 && qBlue(c) <= 0x20;
}

KeyWatch::KeyWatch(int everyMs) : everyMs_(std::max(1, everyMs)) {}

KeyWatch::~KeyWatch() {
  Stop();
}

bool KeyWatch::Start() {
  // A second Start keeps the thread and connection already running.
  if (running_) return true;
  auto x = std::make_unique<Connection>();
  int screenNumber = 0;
  x->c = xcb_connect(nullptr, &screenNumber);
  if (x->c == nullptr || xcb_connection_has_error(x->c) != 0) return false;
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(x->c, &xcb_shm_id);
  if (shm == nullptr || !shm->present) return false;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x->c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) return false;
  x->root = it.data->root;
  x->screen = QSize(it.data->width_in_pixels, it.data->height_in_pixels);
  // The segment holds the whole screen at 4 bytes a pixel, so any capture cut to the screen fits
  // in it.
  const std::size_t bytes = std::size_t(x->screen.width()) * std::size_t(x->screen.height()) * 4;
  x->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (x->shmid < 0) return false;
  x->data = shmat(x->shmid, nullptr, 0);
  if (x->data == reinterpret_cast<void*>(-1)) {
    x->data = nullptr;
    shmctl(x->shmid, IPC_RMID, nullptr);
    return false;
  }
  x->seg = xcb_generate_id(x->c);
  xcb_generic_error_t* error =
      xcb_request_check(x->c, xcb_shm_attach_checked(x->c, x->seg, x->shmid, 0));
  // Gone with the last detach: nothing is left behind whatever way the process ends.
  shmctl(x->shmid, IPC_RMID, nullptr);
  if (error != nullptr) {
    std::free(error);
    // Cleared so that the destructor does not detach a segment the server never attached.
    x->seg = 0;
    return false;
  }
  // The object takes the connection only once every part is in place; Loop reads x_, so x_ is set
  // before the thread starts.
  x_ = x.release();
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
  return true;
}

void KeyWatch::Stop() {
  if (!running_) return;
  // Loop checks running_ at the top of each pass; the connection is deleted only after the join,
  // since Loop uses it up to the end.
  running_ = false;
  if (thread_.joinable()) thread_.join();
  delete x_;
  x_ = nullptr;
}

void KeyWatch::Follow(uint32_t window, const QRect& standingBlack) {
  // Waits for any capture in progress to be counted, so every capture after Follow returns uses
  // the new window and rectangle.
  std::lock_guard<std::mutex> capture(captureMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  window_ = window;
  standingBlack_ = standingBlack;
}

void KeyWatch::CountText(QRgb colour, bool count) {
  std::lock_guard<std::mutex> lock(mutex_);
  text_ = colour;
  countText_ = count;
}

void KeyWatch::Begin(const QString& row, bool moment) {
  std::lock_guard<std::mutex> lock(mutex_);
  KeyWatchRow r;
  r.name = row;
  r.moment = moment;
  rows_.push_back(r);
  rowStart_.push_back(NowMs());
  saved_.push_back(0);
}

void KeyWatch::SaveTo(const QString& prefix, int most) {
  std::lock_guard<std::mutex> lock(mutex_);
  savePrefix_ = prefix;
  saveMost_ = most;
}

std::vector<KeyWatchRow> KeyWatch::Rows() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<KeyWatchRow> rows = rows_;
  for (KeyWatchRow& r : rows) {
    // Rows with fewer than 20 counted captures, or whose median text count is under 200 pixels,
    // get no torn figure.
    if (r.textPixels.size() < 20) continue;
    std::vector<long> sorted = r.textPixels;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const long usual = sorted[sorted.size() / 2];
    if (usual < 200) continue;
    // A capture is torn when it holds less than 85% of the median's text pixels: with a median of
    // 1000, 840 is torn and 850 is not.
    r.tornCaptures = std::count_if(r.textPixels.begin(), r.textPixels.end(),
                                   [usual](long n) { return n * 100 < usual * 85; });
  }
  return rows;
}

bool KeyWatch::Capture(std::vector<QRgb>& pixels, QRect& onScreen, QRect& black) {
  uint32_t window;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    window = window_;
    black = standingBlack_;
  }
  if (window == 0) return false;
  xcb_connection_t* c = x_->c;
  // Where the window lies now: a window manager may move it, a rule may resize it.
  const auto geometryCookie = xcb_get_geometry(c, window);
  const auto placeCookie = xcb_translate_coordinates(c, window, x_->root, 0, 0);
  const auto attributesCookie = xcb_get_window_attributes(c, window);
  // All three requests go out before the first reply is awaited, so together they cost one round
  // trip.
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, geometryCookie, nullptr);
  xcb_translate_coordinates_reply_t* p = xcb_translate_coordinates_reply(c, placeCookie, nullptr);
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(c, attributesCookie, nullptr);
  const bool viewable = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
  if (g != nullptr && p != nullptr) onScreen = QRect(p->dst_x, p->dst_y, g->width, g->height);
  std::free(g);
  std::free(p);
  std::free(a);
  // A window that is not viewable (unmapped, or under an unmapped ancestor) is not captured.
  if (!viewable) return false;
  const QRect r = onScreen.intersected(QRect(QPoint(), x_->screen));
  if (r.isEmpty()) return false;
  // The server writes the area into the segment from offset 0, and waiting for the reply means the
  // pixels are there before the copy reads them as rows of r.width() 32-bit values.
  xcb_shm_get_image_reply_t* image = xcb_shm_get_image_reply(
      c,
      xcb_shm_get_image(c, x_->root, static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                        static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height()), ~0u,
                        XCB_IMAGE_FORMAT_Z_PIXMAP, x_->seg, 0),
      nullptr);
  if (image == nullptr) return false;
  std::free(image);
  const auto* data = static_cast<const uint32_t*>(x_->data);
  pixels.assign(data, data + std::size_t(r.width()) * std::size_t(r.height()));
  // The standing black in the capture's coordinates.
  black.translate(onScreen.topLeft() - r.topLeft());
  onScreen = r;
  return true;
}

void KeyWatch::Loop() {
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  std::vector<QRgb> pixels;
  while (running_) {
    QRect area, black;
    const long when = NowMs();
    // Held through the counting as well, so Follow cannot change the window between a capture and
    // its tally.
    std::unique_lock<std::mutex> capturing(captureMutex_);
    if (Capture(pixels, area, black)) {
      QRgb text;
      bool countText;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        text = text_;
        countText = countText_;
      }
      const int w = area.width(), h = area.height();
      long key = 0, dark = 0, textPixels = 0;
      for (int y = 0; y < h; ++y) {
        const QRgb* line = pixels.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
          const QRgb c = line[x];
          // The key colour counts anywhere, even inside the standing-black rectangle; black and
          // text colour count only outside it.
          if (NearKey(c)) {
            ++key;
          } else if (!black.contains(x, y)) {
            if (Black(c))
              ++dark;
            else if (countText && NearKey(c, text))
              ++textPixels;
          }
        }
      }
      // cleanRun_ is the number of consecutive captures with neither key colour nor stray black.
      if (key > 0 || dark > 0)
        cleanRun_ = 0;
      else
        ++cleanRun_;
      std::lock_guard<std::mutex> lock(mutex_);
      if (!rows_.empty()) {
        KeyWatchRow& row = rows_.back();
        ++row.captures;
        if (countText) row.textPixels.push_back(textPixels);
        if (key > 0) ++row.keyCaptures;
        if (dark > 0) ++row.blackCaptures;
        row.keyPixels += key;
        row.blackPixels += dark;
        row.keyMost = std::max(row.keyMost, key);
        row.blackMost = std::max(row.blackMost, dark);
        // Milliseconds from the row's Begin to its first and latest dirty capture, timed when the
        // capture began.
        if ((key > 0 || dark > 0) && row.firstMs < 0) row.firstMs = when - rowStart_.back();
        if (key > 0 || dark > 0) row.lastMs = when - rowStart_.back();
        if ((key > 0 || dark > 0) && !savePrefix_.isEmpty() && saved_.back() < saveMost_) {
          QImage shot(w, h, QImage::Format_RGB32);
          for (int y = 0; y < h; ++y) {
            auto* out = reinterpret_cast<QRgb*>(shot.scanLine(y));
            const QRgb* in = pixels.data() + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
              // Alpha is forced opaque; in the saved image key pixels become magenta and stray
              // black cyan, and the rest stays as captured.
              const QRgb c = in[x] | 0xFF000000u;
              out[x] = NearKey(c)                          ? 0xFFFF00FFu
                       : Black(c) && !black.contains(x, y) ? 0xFF00FFFFu
                                                           : c;
            }
          }
          // Spaces and slashes become dashes so the row name can stand in a file name; files are
          // numbered per row from 0.
          QString name = row.name;
          name.replace(QLatin1Char(' '), QLatin1Char('-'));
          name.replace(QLatin1Char('/'), QLatin1Char('-'));
          shot.save(QStringLiteral("%1%2-%3.png").arg(savePrefix_, name).arg(saved_.back()));
          ++saved_.back();
        }
      }
    }
    // Released before sleeping so that Follow can run during the wait.
    capturing.unlock();
    if (!SleepUntilNextCapture(next, everyMs_)) ++late_;
  }
}
