// TempPathProvider: the well-known folders of the platform, as Qt finds them.
#pragma once

#include "platform/path_provider.h"

namespace platform {

class TempPathProvider : public PathProvider {
public:
    QString temporaryDirectory() const override;
};

} // namespace platform
