// What the user is told when the stored photo sets cannot be read or written, the save that
// reports a refused write on whatever page is on top when the disk answers, and the one dialog
// that says any such problem.
#pragma once

#include "model/photo_model.h"

#include <QString>

class QWidget;

namespace app {

enum class SaveKind { Save, Delete };

// "保存されたセットを読み込めませんでした。" and where the untouched file is: the message the set
// lists show in place of their rows.
QString unreadableStoreMessage();

// The dialog of "登録" and "はい" when the stored sets could not be read, so nothing was written.
QString nothingWrittenMessage();

// The dialog when the disk refused a write.
QString writeFailedMessage(SaveKind kind);

// Shows message in the app's modal dialog, with one "OK" button, over the navigator that holds
// context. The same message already open is not shown twice.
void alertProblem(QWidget* context, const QString& message);

// Starts writing list at once, so a load started after this call sees it, and returns without
// waiting. When the disk refuses the write, the store shows what is really stored again; the set
// lists on the page that is then on top load afresh, and a dialog says what went wrong.
void saveSets(const PhotoModelList& list, QWidget* from, SaveKind kind);

} // namespace app
