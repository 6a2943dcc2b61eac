// The entry of the phone remote's plug-in, which the program loads on the remote's first start.
#include "platform/qr_code.h"
#include "platform/remote_plugin.h"
#include "platform/remote_server.h"

namespace {

class Plugin : public platform::RemotePlugin {
public:
    std::unique_ptr<platform::RemoteControl> createServer(platform::Scheduler& clock) override {
        return std::make_unique<platform::RemoteServer>(clock);
    }
    QString localNetworkAddress() override { return platform::RemoteServer::localNetworkAddress(); }
    QImage qrCodeImage(const QByteArray& text) override { return platform::qrCodeImage(text); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) platform::RemotePlugin*
snapwit_create_remote_plugin() {
    return new Plugin();
}
