/*
 * Records a one-line field's edits as steps, each being removed and inserted text at a position,
 * found by comparing texts. Edited opens a step from the last seen text and, while the step stays
 * open, recomputes it as the difference from the text at its start; CursorMoved, Selected,
 * EndStep, Undo and Redo close it. Undo and Redo move steps between two deques and rebuild the
 * text from last_. held_ counts the characters in both deques for Trim.
 */
#include "undohistory.h"

#include <algorithm>
#include <utility>

namespace {
// The lengths of what two texts share at their beginning and at their end, not overlapping.
std::pair<qsizetype, qsizetype> Common(const QString& a, const QString& b) {
  // The tail is bounded by n - head so the two parts never overlap: for "aa" and "aaa", head is 2
  // and tail 0, leaving one inserted 'a'.
  const qsizetype n = std::min(a.size(), b.size());
  qsizetype head = 0;
  while (head < n && a[head] == b[head]) ++head;
  qsizetype tail = 0;
  while (tail < n - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  return {head, tail};
}
}  // namespace

void TUndoHistory::Reset(const QString& text, int cursor) {
  undo_.clear();
  redo_.clear();
  held_ = 0;
  EndStep();
  last_ = text;
  lastCursor_ = cursor;
}

qsizetype TUndoHistory::Edited(const QString& text, int cursor) {
  ClearRedo();
  const auto [editHead, editTail] = Common(last_, text);
  // Counts this edit's own removed plus inserted characters: "abc" to "abxc" shares head 2 and
  // tail 1, so 3 + 4 - 6 = 1.
  const qsizetype changed = last_.size() + text.size() - 2 * (editHead + editTail);
  if (!stepOpen_) {
    stepOpen_ = true;
    stepStart_ = last_;
    undo_.emplace_back();
  }
  // The open step is what differs between the text before it and this one.
  const auto [head, tail] = Common(stepStart_, text);
  Step& step = undo_.back();
  // The step is recomputed rather than extended, so its old size comes off held_ before the new
  // size goes on.
  held_ -= Size(step);
  step.pos = static_cast<int>(head);
  step.removed = stepStart_.mid(head, stepStart_.size() - head - tail);
  step.inserted = text.mid(head, text.size() - head - tail);
  held_ += Size(step);
  last_ = text;
  lastCursor_ = cursor;
  Trim();
  return changed;
}

void TUndoHistory::CursorMoved(const QString& text, int cursor) {
  if (text == last_ && cursor != lastCursor_) EndStep();
}

void TUndoHistory::Selected(const QString& text) {
  if (text == last_) EndStep();
}

void TUndoHistory::ClearRedo() {
  for (const Step& step : redo_) held_ -= Size(step);
  redo_.clear();
}

void TUndoHistory::Trim() {
  // Stops at one step, so the newest stays even when it alone exceeds kMaxCharacters.
  while (undo_.size() > 1 && (undo_.size() > kMaxSteps || held_ > kMaxCharacters)) {
    held_ -= Size(undo_.front());
    undo_.pop_front();
  }
}

TUndoHistory::Result TUndoHistory::Apply(const Step& step, bool forward) {
  const QString& out = forward ? step.removed : step.inserted;
  const QString& in = forward ? step.inserted : step.removed;
  Result r;
  r.text = last_.left(step.pos) + in + last_.mid(step.pos + out.size());
  r.cursor = step.pos + static_cast<int>(in.size());
  // An undone step shows what it brought back selected, as Qt's own undo does.
  if (!forward && !in.isEmpty()) {
    r.selectionStart = step.pos;
    r.selectionLength = static_cast<int>(in.size());
  }
  last_ = r.text;
  lastCursor_ = r.cursor;
  EndStep();
  return r;
}

std::optional<TUndoHistory::Result> TUndoHistory::Undo() {
  if (undo_.empty()) return std::nullopt;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  Result r = Apply(step, false);
  redo_.push_back(std::move(step));
  return r;
}

std::optional<TUndoHistory::Result> TUndoHistory::Redo() {
  if (redo_.empty()) return std::nullopt;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  Result r = Apply(step, true);
  undo_.push_back(std::move(step));
  return r;
}
