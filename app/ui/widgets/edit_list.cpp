/*
 * Forwards each tapped set of the list as setChosen.
 */
#include "ui/widgets/edit_list.h"

namespace app {

EditList::EditList(QWidget* parent) : StoredSetList(parent) {
    connect(this, &StoredSetList::setClicked, this, &EditList::setChosen);
}

} // namespace app
