#include "seethroughshape.h"

#include "seethroughpixels.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// How many areas are cached: a blinking text's two states, a blinking cursor's two, and one
// more.
constexpr std::size_t kCachedAreas = 6;
// The largest area that is cached, in pixels (a blinking text at three times the size).
constexpr qint64 kCachedAreaPixels = 1 << 17;
// How many shapes are kept: those a blinking text and a blinking cursor take together.
constexpr std::size_t kShapes = 4;

// Whether the pixels of `area` in `picture` are those kept in `pixels`, a copy of the area's
// bounding rectangle of a picture of the same format.
bool SamePixels(const QImage& picture, const QRegion& area, const QImage& pixels) {
  const QPoint origin = area.boundingRect().topLeft();
  const int bytes = picture.depth() / 8;
  for (const QRect& r : area) {
    const std::size_t length = static_cast<std::size_t>(r.width()) * bytes;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      if (std::memcmp(picture.constScanLine(y) + r.left() * bytes,
                      pixels.constScanLine(y - origin.y()) + (r.left() - origin.x()) * bytes,
                      length) != 0)
        return false;
    }
  }
  return true;
}

// Whether two lists of n rectangles are the same, compared as memory: a shape of a few thousand
// rectangles is compared for every change.
static_assert(sizeof(QRect) == 4 * sizeof(int), "a QRect is its four coordinates");
bool SameRects(const QRect* a, const QRect* b, std::size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(QRect)) == 0;
}

// Spans of one band of rows, [left, right] inclusive, left to right, never touching.
using Spans = std::vector<std::pair<int, int>>;

// The bands of a list of rectangles in a region's order, one after the other.
struct Bands {
  const QRect* it;
  const QRect* end;
  const QRect* bandEnd = nullptr;
  Bands(const QRect* from, const QRect* to) : it(from), end(to) { Start(); }
  bool Done() const { return it == end; }
  int Top() const { return it->top(); }
  int Bottom() const { return it->bottom(); }
  void Start() {
    bandEnd = it;
    while (bandEnd != end && bandEnd->top() == it->top()) ++bandEnd;
  }
  void Next() {
    it = bandEnd;
    if (it != end) Start();
  }
  // The band's spans, when it covers row y.
  void SpansAt(int y, Spans& spans) const {
    spans.clear();
    if (Done() || Top() > y) return;
    for (const QRect* r = it; r != bandEnd; ++r) spans.emplace_back(r->left(), r->right());
  }
};

// The spans of `kept` outside `cut`, with `added` (which lies inside `cut`) joined to them.
void Combine(const Spans& kept, const Spans& cut, const Spans& added, Spans& left, Spans& out) {
  left.clear();
  std::size_t c = 0;
  for (const auto& [l0, r] : kept) {
    int l = l0;
    while (c < cut.size() && cut[c].second < l) ++c;
    for (std::size_t j = c; j < cut.size() && cut[j].first <= r && l <= r; ++j) {
      if (cut[j].first > l) left.emplace_back(l, cut[j].first - 1);
      l = std::max(l, cut[j].second + 1);
    }
    if (l <= r) left.emplace_back(l, r);
  }
  out.clear();
  std::size_t i = 0, j = 0;
  while (i < left.size() || j < added.size()) {
    const bool fromLeft = j == added.size() || (i < left.size() && left[i].first < added[j].first);
    const auto s = fromLeft ? left[i++] : added[j++];
    if (!out.empty() && s.first <= out.back().second + 1)
      out.back().second = std::max(out.back().second, s.second);
    else
      out.push_back(s);
  }
}

// The rows of `kept`, `cut` and `added` (each a list of rectangles in a region's order):
// (kept - cut) + added, in a region's order, where `added` lies inside `cut`.
void CombineBands(Bands kept, Bands cut, Bands added, std::vector<QRect>& out) {
  out.clear();
  Spans k, c, a, left, spans, last;
  int lastBottom = INT_MIN;
  std::size_t lastStart = 0;
  int y = INT_MAX;
  for (const Bands* b : {&kept, &cut, &added})
    if (!b->Done()) y = std::min(y, b->Top());
  while (!(kept.Done() && cut.Done() && added.Done())) {
    // Rows from y on where no band begins or ends.
    int end = INT_MAX;
    for (const Bands* b : {&kept, &cut, &added}) {
      if (b->Done()) continue;
      end = std::min(end, b->Top() <= y ? b->Bottom() : b->Top() - 1);
    }
    kept.SpansAt(y, k);
    cut.SpansAt(y, c);
    added.SpansAt(y, a);
    if (!k.empty() || !a.empty()) {
      Combine(k, c, a, left, spans);
      if (!spans.empty()) {
        if (lastBottom == y - 1 && spans == last) {
          for (std::size_t i = lastStart; i < out.size(); ++i) out[i].setBottom(end);
        } else {
          lastStart = out.size();
          for (const auto& [l, r] : spans) out.emplace_back(QPoint(l, y), QPoint(r, end));
          last.swap(spans);
        }
        lastBottom = end;
      }
    }
    y = end + 1;
    for (Bands* b : {&kept, &cut, &added})
      if (!b->Done() && b->Bottom() < y) b->Next();
  }
}

}  // namespace

const QRegion& TSeeThroughShape::Region() const {
  if (regionMade_) return region_;
  regionMade_ = true;
  // A blink comes back to a shape made before: that region is taken again as it is.
  const auto same = std::find_if(shapes_.begin(), shapes_.end(), [&](const QRegion& r) {
    return static_cast<std::size_t>(r.rectCount()) == rects_.size() &&
           SameRects(rects_.data(), r.begin(), rects_.size());
  });
  if (same != shapes_.end()) {
    region_ = *same;
    std::rotate(shapes_.begin(), same, same + 1);
    return region_;
  }
  region_ = QRegion();
  if (!rects_.empty()) region_.setRects(rects_.data(), static_cast<int>(rects_.size()));
  Remember(region_);
  return region_;
}

void TSeeThroughShape::Remember(const QRegion& shape) const {
  if (shapes_.size() >= kShapes) shapes_.pop_back();
  shapes_.insert(shapes_.begin(), shape);
}

void TSeeThroughShape::Clear() {
  rects_.clear();
  region_ = QRegion();
  regionMade_ = true;
  dirty_ = QRegion();
  size_ = QSize();
  cache_.clear();
  areas_.clear();
  shapes_.clear();
}

TSeeThroughShape::CachedArea* TSeeThroughShape::Read(const QImage& picture, const QRegion& area,
                                                     QRgb key, QRegion& painted) {
  if (picture.depth() != 32) {
    painted = PaintedRegion(picture, area, key);
    return nullptr;
  }
  int unused = 0;  // cache entries of the area that were never seen again
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->area != area) continue;
    if (it->key != key || it->format != picture.format() ||
        !SamePixels(picture, area, it->pixels)) {
      unused += it->used ? 0 : 1;
      continue;
    }
    it->used = true;
    std::rotate(cache_.begin(), it, it + 1);
    painted = cache_.front().painted;
    return &cache_.front();
  }
  painted = PaintedRegion(picture, area, key);
  // An area is cached once it was read before (one that blinks), not every area (a text that
  // glides), and not a large one.
  const QRect box = area.boundingRect();
  const auto seen = std::find(areas_.begin(), areas_.end(), area);
  if (seen == areas_.end()) {
    if (areas_.size() >= kCachedAreas) areas_.pop_back();
    areas_.insert(areas_.begin(), area);
    return nullptr;
  }
  // Nor one whose pixels have not come back in two cache entries (a long text gliding across the
  // window, its area the same every step).
  if (static_cast<qint64>(box.width()) * box.height() > kCachedAreaPixels || unused >= 2)
    return nullptr;
  if (cache_.size() >= kCachedAreas) cache_.pop_back();
  cache_.insert(
      cache_.begin(),
      CachedArea{
          area, key, picture.format(), picture.copy(box), painted, false, false, {}, {}, {}});
  return &cache_.front();
}

bool TSeeThroughShape::Replace(const QRegion& area, const QRegion& painted, CachedArea* cached) {
  // The bands the area's rows cross, and one more on either side, with which a band made anew may
  // join: made anew in the region's own order, they fit between the bands above and below them.
  const QRect bounds = area.boundingRect();
  auto first = std::lower_bound(rects_.begin(), rects_.end(), bounds.top(),
                                [](const QRect& r, int y) { return r.bottom() < y; });
  auto last = std::upper_bound(rects_.begin(), rects_.end(), bounds.bottom(),
                               [](int y, const QRect& r) { return y < r.top(); });
  if (first != rects_.begin()) {
    const int top = std::prev(first)->top();
    first = std::lower_bound(rects_.begin(), first, top,
                             [](const QRect& r, int y) { return r.top() < y; });
  }
  if (last != rects_.end()) {
    const int top = last->top();
    last = std::upper_bound(last, rects_.end(), top,
                            [](int y, const QRect& r) { return y < r.top(); });
  }
  // A cached area seen again among the same bands as when it was last put in place (a blink) makes
  // them what it made them then.
  const auto begin = static_cast<std::size_t>(first - rects_.begin());
  const auto count = static_cast<std::size_t>(last - first);
  const QRect* from = rects_.data() + begin;
  const std::vector<QRect>* made = &middle_;
  if (cached != nullptr && cached->placed && cached->before.size() == count &&
      SameRects(from, cached->before.data(), count)) {
    made = &cached->after;
  } else if (count * 2 > rects_.size()) {
    // Most of the shape (a text gliding over the key colour, or blinking there): the region's
    // own arithmetic on the whole is quicker, and leaves the region made. A cached area seen again
    // over the same shape as before makes the same of it.
    const QRegion before = Region();
    QRegion whole;
    bool known = false;
    if (cached != nullptr) {
      for (auto it = cached->wholes.begin(); it != cached->wholes.end(); ++it) {
        if (it->first.rectCount() != before.rectCount() ||
            !SameRects(it->first.begin(), before.begin(),
                       static_cast<std::size_t>(before.rectCount())))
          continue;
        whole = it->second;
        std::rotate(cached->wholes.begin(), it, it + 1);
        known = true;
        break;
      }
    }
    if (!known) {
      whole = before.subtracted(area).united(painted);
      if (cached != nullptr) {
        if (cached->wholes.size() >= 2) cached->wholes.pop_back();
        cached->wholes.insert(cached->wholes.begin(), {before, whole});
      }
    }
    if (whole == before) return false;
    rects_.assign(whole.begin(), whole.end());
    region_ = whole;
    Remember(whole);
    return true;
  } else {
    CombineBands(Bands(from, from + count), Bands(area.begin(), area.end()),
                 Bands(painted.begin(), painted.end()), middle_);
    if (cached != nullptr) {
      cached->before.assign(first, last);
      cached->after = middle_;
      cached->placed = true;
    }
  }
  if (made->size() == count && SameRects(made->data(), from, count)) return false;
  // The bands after them move once, if at all.
  if (made->size() > count)
    rects_.insert(rects_.begin() + static_cast<std::ptrdiff_t>(begin + count), made->size() - count,
                  QRect());
  else if (made->size() < count)
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(begin + made->size()),
                 rects_.begin() + static_cast<std::ptrdiff_t>(begin + count));
  std::copy(made->begin(), made->end(), rects_.begin() + static_cast<std::ptrdiff_t>(begin));
  regionMade_ = false;
  return true;
}

bool TSeeThroughShape::Update(const QImage& picture, QRgb key) {
  const QRect bounds = picture.rect();
  const QRegion dirty = dirty_.intersected(bounds);
  dirty_ = QRegion();
  bool changed = !known_;
  known_ = true;
  // What lies beyond the picture (a window that shrank) is gone.
  if (!rects_.empty() && (bounds.width() < size_.width() || bounds.height() < size_.height())) {
    const QRegion inside = Region().intersected(bounds);
    if (inside != Region()) {
      rects_.assign(inside.begin(), inside.end());
      region_ = inside;
      changed = true;
    }
  }
  if (picture.size() != size_) {
    cache_.clear();
    areas_.clear();
  }
  size_ = picture.size();
  if (dirty.isEmpty()) return changed;
  QRegion painted;
  CachedArea* cached = Read(picture, dirty, key, painted);
  return Replace(dirty, painted, cached) || changed;
}
