// EditList: the stored sets by title for editing; a tap opens the set edit screen on that set.
#pragma once

#include "ui/widgets/stored_set_list.h"

namespace app {

class EditList : public StoredSetList {
    Q_OBJECT
public:
    explicit EditList(QWidget* parent = nullptr);
};

} // namespace app
