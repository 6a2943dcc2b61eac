#include "ui/phone_remote.h"

#include "platform/console.h"
#include "platform/modal_dialog.h"
#include "platform/navigator.h"
#include "platform/service_registry.h"
#include "ui/page_action_table.h"
#include "ui/party_keys.h"
#include "ui/theme.h"
#include "ui/widgets/key_help_overlay.h"
#include "ui/widgets/remote_overlay.h"
#include "ui/widgets/store_alerts.h"

#include <QEvent>
#include <QLabel>
#include <algorithm>

namespace app {

namespace {
const QString kMarkText = QStringLiteral("スマホ接続中");
const QString kLoopback = QStringLiteral("127.0.0.1");
} // namespace

PhoneRemote::PhoneRemote(platform::Navigator* navigator, PageActionTable* table, PartyKeys* keys)
    : QObject(navigator), navigator_(navigator), table_(table), keys_(keys),
      loader_([] { return platform::loadRemotePlugin(QStringLiteral("snapwit_remote")); }) {
    connect(table_, &PageActionTable::changed, this, [this] {
        pushState();
        updateMark();
    });
    connect(navigator, &platform::Navigator::transitionFinished, this, &PhoneRemote::updateMark);
    if (keys) {
        // The key turns the remote on and off; the key list's button only ever turns it on, or
        // shows the code again for another phone, as its label says.
        keys->addKey(
            Qt::Key_R,
            {QStringLiteral("R"), QStringLiteral("スマホをリモコンにする"), [this] { showCode(); }},
            [this] { toggle(); });
    }

    navigator->installEventFilter(this);
}

PhoneRemote::~PhoneRemote() = default;

PhoneRemote* PhoneRemote::of(const QWidget* context) {
    const platform::Navigator* navigator = platform::Navigator::of(context);
    return navigator ? navigator->findChild<PhoneRemote*>(QString(), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

bool PhoneRemote::isOn() const {
    return server_ && server_->isRunning();
}

bool PhoneRemote::makeServer() {
    if (server_)
        return true;
    platform::RemotePluginLoad load = loader_ ? loader_() : platform::RemotePluginLoad{};
    if (!load.plugin) {
        platform::printLine(QStringLiteral("remote: could not be loaded (%1)").arg(load.error));
        // Only the remote is missing: the host is told which part, the console has the
        // loader's words, and the game goes on without it.
        alertProblem(navigator_, QStringLiteral("スマホのリモコンを始められませんでした。\n"
                                                "リモコンの部品 %1 を読み込めませんでした。\n"
                                                "アプリを入れ直してください。")
                                     .arg(load.library));
        return false;
    }
    plugin_ = std::move(load.plugin);
    server_ = plugin_->createServer(platform::services().registeredScheduler());
    // The page asks for this face only for text that the phone's own Japanese faces lack.
    server_->addPageFile(QStringLiteral("font.otf"),
                         QStringLiteral(":/assets/fonts/NotoSansJP-Bold.otf"),
                         QByteArrayLiteral("font/otf"));
    connect(server_.get(), &platform::RemoteControl::actionRequested, this, &PhoneRemote::act);
    connect(server_.get(), &platform::RemoteControl::phoneCountChanged, this,
            &PhoneRemote::updateMark);
    // Made with the server, not at start: a style sheet costs the first frame a millisecond or
    // two.
    mark_ = new QLabel(kMarkText, navigator_);
    mark_->setObjectName(QStringLiteral("PhoneConnectedMark"));
    mark_->setAccessibleName(kMarkText);
    mark_->setTextFormat(Qt::PlainText);
    // A mark, not a control: clicks go to the page beneath.
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mark_->setStyleSheet(QStringLiteral("color: white; background: rgba(76,175,80,200);"
                                        " padding: 2px 10px; border-radius: 8px;"));
    mark_->hide();
    return true;
}

void PhoneRemote::toggle() {
    if (isOn())
        turnOff();
    else
        turnOn();
}

void PhoneRemote::turnOn() {
    if (isOn() || !navigator_ || !makeServer())
        return;
    QString address = listenAddress_;
    offline_ = false;
    if (address.isEmpty()) {
        address = plugin_->localNetworkAddress();
        // Without a network the remote still works from this machine's own browser, and the
        // overlay says why a phone cannot reach it.
        offline_ = address.isEmpty();
        if (offline_)
            address = kLoopback;
    }
    if (!server_->start(address)) {
        // The console has the address; the host, looking at the screen, is told in words.
        alertProblem(navigator_,
                     QStringLiteral("スマホのリモコンを始められませんでした。\n"
                                    "ネットワークの設定を確かめて、もう一度 R を押してください。"));
        return;
    }
    pushState();
    showCode();
}

void PhoneRemote::showCode() {
    if (!isOn()) {
        turnOn();
        return;
    }
    if (!navigator_ || (overlay_ && overlay_->isOpen()))
        return;
    const QUrl address = server_->pageUrl();
    overlay_ =
        new RemoteOverlay(navigator_, address, plugin_->qrCodeImage(address.toEncoded()), offline_);
    overlay_->open();
}

void PhoneRemote::turnOff() {
    if (!isOn())
        return;
    if (overlay_)
        overlay_->dismiss();
    server_->stop();
    platform::printLine(QStringLiteral("remote: off"));
    updateMark();
}

void PhoneRemote::pushState() {
    if (!isOn())
        return;
    platform::remote::State state;
    state.title = table_->title();
    for (const PageAction& action : table_->actions())
        state.actions.push_back({action.id, action.label, action.enabled});
    server_->setState(std::move(state));
}

void PhoneRemote::act(const QString& id) {
    if (!navigator_)
        return;
    // The overlays that any key closes step aside for a press as well; any other dialog stands
    // between the phone and the page as it does for the mouse.
    if (overlay_ && overlay_->isOpen())
        overlay_->dismiss();
    if (keys_ && keys_->keyHelp() && keys_->keyHelp()->isOpen())
        keys_->keyHelp()->dismiss();
    platform::ModalDialog* dialog = navigator_->openDialog();
    if (dialog && dialog->isOpen())
        return;
    table_->trigger(id);
}

void PhoneRemote::updateMark() {
    const PageActions* actions = table_->pageActions();
    const bool show =
        navigator_ && isOn() && server_->phoneCount() > 0 && actions && actions->isPlayPage();
    if (show) {
        // Small and in a corner: it tells the host, and the guests' eyes stay on the photo.
        const int w = navigator_->width();
        mark_->setFont(theme::font(std::max(12.0, w / 100.0), 700));
        mark_->adjustSize();
        const int margin = theme::px(std::max(8.0, w / 160.0));
        mark_->move(w - mark_->width() - margin, navigator_->height() - mark_->height() - margin);
        mark_->raise();
    }
    if (mark_)
        mark_->setVisible(show);
}

bool PhoneRemote::eventFilter(QObject* watched, QEvent* event) {
    // A page pushed later lies above the mark until the mark is raised again (a dialog, made
    // before it opens, raises itself above the mark).
    if (watched == navigator_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        updateMark();
    return QObject::eventFilter(watched, event);
}

} // namespace app
