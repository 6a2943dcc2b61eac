// EditList: the stored sets by title for editing; a tap chooses a set, and the page opens its
// edit screen.
#pragma once

#include "ui/widgets/stored_set_list.h"

namespace app {

class EditList : public StoredSetList {
    Q_OBJECT
public:
    explicit EditList(QWidget* parent = nullptr);

signals:
    // A set was tapped for editing; set is the loaded list's own record, row its place.
    void setChosen(const app::PhotoModelPtr& set, int row);
};

} // namespace app
