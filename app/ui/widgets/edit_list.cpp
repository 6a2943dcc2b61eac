#include "ui/widgets/edit_list.h"

#include "platform/navigator.h"
#include "ui/screens/edit_screen.h"

namespace app {

EditList::EditList(QWidget* parent) : StoredSetList(parent) {
    connect(this, &StoredSetList::setClicked, this, [this](const PhotoModelPtr& set, int row) {
        if (auto* navigator = platform::Navigator::of(this))
            navigator->push(new EditScreen(set, row));
    });
}

} // namespace app
