// StoredSetList: a list of the stored photo sets that loads them afresh at every build and shows
// one card per set; the set chooser and the set editing list differ only in what a click does.
#pragma once

#include "model/photo_model.h"
#include "ui/widgets/set_card_list.h"

#include <QWidget>

class QLabel;

#include <qcoro/qcorotask.h>

namespace app {

class StoredSetList : public QWidget {
    Q_OBJECT
public:
    explicit StoredSetList(QWidget* parent = nullptr);

    // Sizes the rows and the message from the page's W and H.
    void fitTo(double pageWidth, double pageHeight);
    // A new load of the stored sets. The rows in view stay until the load completes and
    // replaces them; a failed load empties the area and says in it that the stored sets could
    // not be read, and where their untouched file is.
    void reload();

    // The sets of the latest completed load, in stored order.
    const PhotoModelList& sets() const { return sets_; }
    SetCardList* cards() const { return cards_; }

signals:
    // A row was clicked; set is the object of the loaded list itself.
    void setClicked(const app::PhotoModelPtr& set, int row);
    // A load completed (successfully or not) and the rows show its result.
    void loaded();

private:
    QCoro::Task<> load(int generation);

    SetCardList* cards_;
    QLabel* message_;
    PhotoModelList sets_;
    int started_ = 0;
    int applied_ = -1;
};

} // namespace app
