// PathProvider: the well-known folders of the platform.
#pragma once

#include <QString>

namespace platform {

class PathProvider {
public:
    virtual ~PathProvider() = default;
    virtual QString temporaryDirectory() const = 0;
};

} // namespace platform
