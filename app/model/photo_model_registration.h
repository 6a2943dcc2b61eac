// PhotoModelRegistration: the draft of a new set, a title and a growable list of paths.
#pragma once

#include <QString>
#include <QStringList>

namespace app {

class PhotoModelRegistration {
public:
    QString title;
    QStringList photoPathList;
};

} // namespace app
