#include "remote_rig.h"

namespace testing {

RemoteServerRig::RemoteServerRig()
    : clock_(std::make_unique<platform::VirtualScheduler>()),
      console_(std::make_unique<ConsoleCapture>()),
      server_(std::make_unique<platform::RemoteServer>(*clock_)) {
    QObject::connect(server_.get(), &platform::RemoteServer::actionRequested,
                     [this](const QString& id) { actions.append(id); });
    started_ = server_->start(QStringLiteral("127.0.0.1"));
}

RemoteServerRig::~RemoteServerRig() {
    // The server is destroyed first, while the clock and console still exist.
    server_.reset();
}

} // namespace testing
