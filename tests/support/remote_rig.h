// What the server's own tests share: a server started on 127.0.0.1 over a virtual clock with the
// console captured and the actions it reports collected.
#pragma once

#include "phone_socket.h"
#include "platform/remote_server.h"
#include "platform/virtual_scheduler.h"
#include "test_support.h"

#include <QStringList>
#include <memory>

namespace testing {

class RemoteServerRig {
public:
    // Starts the server on 127.0.0.1 at once; started() says whether it could.
    RemoteServerRig();
    ~RemoteServerRig();

    platform::VirtualScheduler& clock() { return *clock_; }
    ConsoleCapture& console() { return *console_; }
    platform::RemoteServer& server() { return *server_; }
    bool started() const { return started_; }

    // The actions the server reported, in order.
    QStringList actions;

private:
    // In this order: the server goes before the clock and the console it uses.
    std::unique_ptr<platform::VirtualScheduler> clock_;
    std::unique_ptr<ConsoleCapture> console_;
    std::unique_ptr<platform::RemoteServer> server_;
    bool started_ = false;
};

} // namespace testing
