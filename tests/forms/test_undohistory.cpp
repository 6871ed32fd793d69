// The fields' undo history without a widget: which edits make one step, what undo and redo give
// back, what a program's change forgets, and how far back it reaches.
#include "forms/undohistory.h"

#include <QtTest>

namespace {

// A one-line field as the history sees it: its text, cursor and selection, told to the history the
// way the line edit tells it.
struct Field {
  QString text;
  int cursor = 0;
  // A selLength of 0 means there is no selection; Edit clears it after every change.
  int selStart = 0, selLength = 0;
  TUndoHistory history;
  qsizetype records = 0;  // what the edits reported as removed and added

  QString Selected() const { return text.mid(selStart, selLength); }

  // Stores the new text and cursor, drops the selection and reports the edit to the history; the
  // count that Edited returns is added to records.
  void Edit(const QString& now, int at) {
    text = now;
    cursor = at;
    selLength = 0;
    records += history.Edited(text, cursor);
  }
  // Takes out the selection, or `n` characters before (backwards) or after the cursor.
  QString Without(int& at, int n, bool backwards) const {
    // A selection takes precedence over n and the direction: "abcdef" with (1, 3) selected gives
    // "aef" with at = 1.
    if (selLength > 0) {
      at = selStart;
      return text.left(selStart) + text.mid(selStart + selLength);
    }
    if (backwards) {
      // Backwards removal stops at 0, so Backspace at the start returns the text unchanged and Do
      // then reports no edit.
      at = std::max(0, cursor - n);
      return text.left(at) + text.mid(cursor);
    }
    at = cursor;
    // mid past the end yields an empty string, so Delete at the end also returns the text
    // unchanged.
    return text.left(cursor) + text.mid(cursor + n);
  }
  void Insert(const QString& s) {
    int at = cursor;
    // With n = 0, only the selection is removed: "abc" with (0, 1) selected gives "bc" and at = 0,
    // and inserting "X" then makes "Xbc" with the cursor at 1.
    const QString rest = Without(at, 0, false);
    Edit(rest.left(at) + s + rest.mid(at), at + static_cast<int>(s.size()));
  }
  void Show(const std::optional<TUndoHistory::Result>& r) {
    // An empty result, with nothing to undo or redo, leaves the field untouched; the rows about
    // undo or redo with nothing to do rely on this.
    if (!r) return;
    text = r->text;
    cursor = r->cursor;
    selStart = r->selectionStart;
    selLength = r->selectionLength;
  }

  // One action: "type:abc" (a key per character), "paste:abc" (all at once), "back:2" and
  // "del:2" (Backspace, Delete), "cursor:3", "select:4,2" (from 4, two characters), "set:abc"
  // (by the program), "leave" (the focus goes), "undo", "redo", "undo all".
  void Do(const QString& action) {
    // With no colon, left(-1) returns the whole action, so "undo all" becomes the verb and arg
    // stays empty.
    const qsizetype colon = action.indexOf(QLatin1Char(':'));
    const QString verb = action.left(colon);
    const QString arg = colon < 0 ? QString() : action.mid(colon + 1);
    if (verb == QLatin1String("type")) {
      // Each character is a separate Insert and so a separate Edited call; "type:abc" reports
      // three edits, while "paste:abc" reports one.
      for (QChar c : arg) Insert(QString(c));
    } else if (verb == QLatin1String("paste")) {
      Insert(arg);
    } else if (verb == QLatin1String("back") || verb == QLatin1String("del")) {
      for (int i = 0; i < arg.toInt(); ++i) {
        int at = cursor;
        const QString now = Without(at, 1, verb == QLatin1String("back"));
        // Removing nothing is no edit and is not reported.
        if (now != text) Edit(now, at);
      }
    } else if (verb == QLatin1String("cursor")) {
      const int to = arg.toInt();
      selLength = 0;
      // A move is reported only when the cursor lands somewhere new, but the selection is dropped
      // either way.
      if (to != cursor) {
        cursor = to;
        history.CursorMoved(text, cursor);
      }
    } else if (verb == QLatin1String("select")) {
      selStart = arg.section(QLatin1Char(','), 0, 0).toInt();
      selLength = arg.section(QLatin1Char(','), 1, 1).toInt();
      // The cursor ends at the end of the selection, and the history hears of the selection before
      // the cursor move.
      cursor = selStart + selLength;
      history.Selected(text);
      history.CursorMoved(text, cursor);
    } else if (verb == QLatin1String("set")) {
      text = arg;
      cursor = static_cast<int>(text.size());
      selLength = 0;
      // A text set by the program goes to Reset, not Edited, so records does not change.
      history.Reset(text, cursor);
    } else if (verb == QLatin1String("leave")) {
      history.EndStep();
    } else if (verb == QLatin1String("undo")) {
      Show(history.Undo());
    } else if (verb == QLatin1String("redo")) {
      Show(history.Redo());
    } else if (verb == QLatin1String("undo all")) {
      while (history.CanUndo()) Show(history.Undo());
    } else {
      QFAIL(qPrintable(QStringLiteral("unknown action ") + action));
    }
  }
};

// `count` steps of their own, each typing `piece`.
QStringList Steps(int count, const QString& piece) {
  QStringList actions;
  // Each paste is followed by a leave, so every piece is a step of its own: Steps(2, "x") gives
  // paste:x, leave, paste:x, leave.
  for (int i = 0; i < count; ++i) actions << QStringLiteral("paste:") + piece << "leave";
  return actions;
}

}  // namespace

class UndoHistoryTest : public QObject {
  Q_OBJECT
 private slots:
  void editSequences_data();
  void editSequences();
  void reportsWhatAnEditChanged_data();
  void reportsWhatAnEditChanged();
};

void UndoHistoryTest::editSequences_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("undoSteps");
  QTest::addColumn<int>("redoSteps");
  QTest::addColumn<QString>("selected");  // what the field shows selected at the end

  QTest::newRow("typing is one step") << QStringList{"type:abc"} << "abc" << 1 << 0 << "";
  QTest::newRow("undo takes the typing back whole")
      << QStringList{"type:abc", "undo"} << "" << 0 << 1 << "";
  QTest::newRow("redo does it again")
      << QStringList{"type:abc", "undo", "redo"} << "abc" << 1 << 0 << "";
  QTest::newRow("backspacing on from the typing is the same step")
      << QStringList{"type:abc", "back:1", "undo"} << "" << 0 << 1 << "";
  // cursor:1 sends a cursor move, so the X starts a second step: "abc" becomes "aXbc".
  QTest::newRow("typing where the cursor was moved to is a new step")
      << QStringList{"type:abc", "cursor:1", "type:X"} << "aXbc" << 2 << 0 << "";
  QTest::newRow("undo of that step leaves the first")
      << QStringList{"type:abc", "cursor:1", "type:X", "undo"} << "abc" << 1 << 1 << "";
  // The cursor comes back to where typing left it, yet the move still closed the first step.
  QTest::newRow("cursor moved away and back: still a new step")
      << QStringList{"type:abc", "cursor:0", "cursor:3", "type:d"} << "abcd" << 2 << 0 << "";
  QTest::newRow("typing over a selection is a new step; undo selects what came back")
      << QStringList{"type:abc", "select:0,1", "type:X", "undo"} << "abc" << 1 << 1 << "a";
  // The cursor stays at 3, the same place the typing left it, but the Selected call alone still
  // starts a new step.
  QTest::newRow("selecting all, the cursor staying at the end, is a new step too")
      << QStringList{"type:abc", "select:0,3", "type:X", "undo"} << "abc" << 1 << 1 << "abc";
  QTest::newRow("a paste over a selection, undone, shows the old word selected")
      << QStringList{"set:one two", "select:4,3", "paste:six", "undo"} << "one two" << 0 << 1
      << "two";
  QTest::newRow("deleting forward, undone, selects what came back")
      << QStringList{"set:abcdef", "cursor:0", "del:2", "undo"} << "abcdef" << 0 << 1 << "ab";
  QTest::newRow("redo of a deletion selects nothing")
      << QStringList{"set:abcdef", "cursor:0", "del:2", "undo", "redo"} << "cdef" << 1 << 0 << "";
  QTest::newRow("the focus leaving ends the step")
      << QStringList{"type:ab", "leave", "type:c"} << "abc" << 2 << 0 << "";
  QTest::newRow("steps are undone newest first")
      << QStringList{"type:a", "leave", "type:b", "leave", "type:c", "undo", "undo"} << "a" << 1
      << 2 << "";
  QTest::newRow("an edit after undo forgets what could be redone")
      << QStringList{"type:ab", "leave", "type:c", "undo", "type:d"} << "abd" << 2 << 0 << "";
  QTest::newRow("typing on after an undo is a step of its own")
      << QStringList{"type:ab", "leave", "type:c", "undo", "type:d", "undo"} << "ab" << 1 << 1
      << "";
  // Reset drops both the undo and the redo steps, so the undo and redo that follow change nothing.
  QTest::newRow("a text set by the program forgets everything")
      << QStringList{"type:ab", "leave", "type:c", "undo", "set:xyz", "undo", "redo"} << "xyz" << 0
      << 0 << "";
  QTest::newRow("undo with nothing to undo changes nothing")
      << QStringList{"set:abc", "undo"} << "abc" << 0 << 0 << "";
  QTest::newRow("redo with nothing undone changes nothing")
      << QStringList{"type:a", "redo"} << "a" << 1 << 0 << "";
  // "Hírfutár" is eight characters; back:4 leaves "Hírf" in the same step, and "ó" after leave is
  // a second step, so undoing everything empties the field with two steps to redo.
  QTest::newRow("accented letters are characters like any")
      << QStringList{"type:Hírfutár", "back:4", "leave", "type:ó", "undo all"} << "" << 0 << 2
      << "";

  // How far back it reaches.
  QTest::newRow("300 steps are kept, the oldest goes")
      << (Steps(301, QStringLiteral("x")) << "undo all") << "x" << 0 << 300 << "";
  // Where 301 steps leave the first "x" behind after undoing everything, 300 steps undo back to
  // empty.
  QTest::newRow("300 steps exactly are all kept")
      << (Steps(300, QStringLiteral("x")) << "undo all") << "" << 0 << 300 << "";
  // Two pastes of 100000 fit within the 256k of the row's name, but three, 300000 characters in
  // all, do not, so only two can be undone and the first paste stays.
  const QString big(100000, QLatin1Char('x'));
  QTest::newRow("past 256k characters the oldest steps go")
      << (Steps(3, big) << "undo all") << big << 0 << 2 << "";
  QTest::newRow("the newest step stays however large")
      << QStringList{QStringLiteral("paste:") + QString(300000, QLatin1Char('y')), "undo"} << ""
      << 0 << 1 << "";
  QTest::newRow("steps forgotten after an undo no longer count against the limit")
      << (QStringList{QStringLiteral("paste:") + QString(200000, QLatin1Char('y')), "undo",
                      "type:b", "leave"}
          << Steps(1, big))
      << QStringLiteral("b") + big << 2 << 0 << "";
}

void UndoHistoryTest::editSequences() {
  QFETCH(QStringList, actions);
  QFETCH(QString, text);
  QFETCH(int, undoSteps);
  QFETCH(int, redoSteps);
  QFETCH(QString, selected);
  Field field;
  // Every row starts from an empty field with an empty history and replays its actions in order.
  for (const QString& action : actions) field.Do(action);
  QCOMPARE(field.text, text);
  QCOMPARE(int(field.history.UndoSteps()), undoSteps);
  QCOMPARE(int(field.history.RedoSteps()), redoSteps);
  QCOMPARE(field.Selected(), selected);
  // The history's own copy of the text must match the field after every kind of action, including
  // what Show copies back from undo and redo.
  QCOMPARE(field.history.Text(), field.text);
  QCOMPARE(field.history.CanUndo(), undoSteps > 0);
  QCOMPARE(field.history.CanRedo(), redoSteps > 0);
  // The history may exceed kMaxCharacters only when it holds a single step, since the newest step
  // is kept however large it is.
  QVERIFY(field.history.HeldCharacters() <= TUndoHistory::kMaxCharacters ||
          field.history.UndoSteps() + field.history.RedoSteps() == 1);
}

// Qt's own history grows by about a record per character an edit removes or adds; the field
// empties it by that count.
void UndoHistoryTest::reportsWhatAnEditChanged_data() {
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<int>("records");
  QTest::newRow("a key per character") << QStringList{"type:abc"} << 3;
  QTest::newRow("a paste at once") << QStringList{"paste:abcde"} << 5;
  // Typing over three selected characters counts 3 removed plus 1 added, giving 4.
  QTest::newRow("typing over three characters")
      << QStringList{"set:abcdef", "select:1,3", "type:X"} << 4;
  // Each of the two Backspaces is its own edit, removing one character each.
  QTest::newRow("backspace") << QStringList{"set:abc", "back:2"} << 2;
  QTest::newRow("a text set by the program is no edit") << QStringList{"set:abc"} << 0;
}

void UndoHistoryTest::reportsWhatAnEditChanged() {
  QFETCH(QStringList, actions);
  QFETCH(int, records);
  Field field;
  for (const QString& action : actions) field.Do(action);
  QCOMPARE(int(field.records), records);
}

QTEST_GUILESS_MAIN(UndoHistoryTest)
#include "test_undohistory.moc"
