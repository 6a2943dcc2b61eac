// PhotoList: the stored sets to play; a click checks that every file of the set still exists and
// then chooses the set for the page to play, or tells the user to mend the set.
#pragma once

#include "ui/widgets/stored_set_list.h"

#include <qcoro/qcorotask.h>

namespace app {

class PhotoList : public StoredSetList {
    Q_OBJECT
public:
    explicit PhotoList(QWidget* parent = nullptr);

    // Tests every path of set, one after another and in order, with one console line each;
    // completes with true when at least one file is missing.
    static QCoro::Task<bool> checkMissingPath(PhotoModelPtr set);
    // Shows the missing-file message over page and returns at once.
    static void alertMissingPath(QWidget* page);

signals:
    // A set whose files all exist was chosen to play.
    void setChosen(const app::PhotoModelPtr& set, int row);

private:
    QCoro::Task<> open(PhotoModelPtr set, int row);
    bool checking_ = false;
};

} // namespace app
