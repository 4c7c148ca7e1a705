#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace cofrix::platform {

// Limits a one-line box to `units` UTF-16 units, as the block it is stored in holds. Typing or
// pasting past the limit keeps what fits, but never half of a surrogate pair.
void LimitText(QLineEdit* box, int units);

// How the lines of a note are ended in the file. Notes from older versions and from other
// programs may carry CR LF; a note keeps what it had, and new notes are written with LF.
enum class LineBreaks { Lf, CrLf };

LineBreaks LineBreaksOf(const QString& stored);
// The note as an editor holds it (lines ended by LF) and back as it is stored.
QString NoteForEditing(const QString& stored);
QString NoteForStoring(const QString& edited, LineBreaks breaks);
// The units `edited` takes once stored.
qsizetype StoredLength(const QString& edited, LineBreaks breaks);

// Keeps a multi-line box within `maxUnits` stored units after `added` units were inserted at
// `position`: drops the end of the insertion, never text that was there before and never half
// of a surrogate pair. Returns false when nothing had to go.
bool TrimInsertion(QPlainTextEdit& box, int position, int added, qsizetype maxUnits,
                   LineBreaks breaks);

}  // namespace cofrix::platform
