#include "platform/sdl_audio.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <set>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform {

namespace {
// Channels are added in blocks: the mixer reallocates its channel table on every growth.
constexpr int kChannelBlock = 8;
// How often finished channels are looked for while any sound is playing.
constexpr int kReapIntervalMs = 40;
} // namespace

class SdlPlayer;

// The device, the decoded sounds and the channels. Everything here runs on the UI thread; the
// audio thread only mixes. Whether a channel is still sounding is asked with Mix_Playing rather
// than learnt from Mix_ChannelFinished, whose callback runs on the audio thread and carries no
// context, so no state is ever shared with that thread.
class SdlMixer : public QObject {
public:
    SdlMixer() {
        reaper_.setInterval(kReapIntervalMs);
        QObject::connect(&reaper_, &QTimer::timeout, this, [this] { reap(); });
    }
    ~SdlMixer() override { close(); }

    void open();
    void close();
    bool isOpen() const { return open_; }

    // The decoded sound, decoding it on first use; null when it cannot be had.
    Mix_Chunk* chunk(const QString& name);
    int decodedCount() const;

    // Starts name on the channel of player, taking a free channel when it has none.
    void play(SdlPlayer& player, const QString& name);
    // The player is gone; its sound plays on to its end, then the channel is free again.
    void orphan(int channel);

    int channelsAllocated() const { return allocated_; }
    int channelsInUse() const { return static_cast<int>(owners_.size()); }

private:
    int takeChannel();
    void reap();

    bool open_ = false;
    int allocated_ = 0;
    std::set<int> free_;
    // Channels in use and who plays on them (null once the player is gone).
    QHash<int, SdlPlayer*> owners_;
    QHash<QString, Mix_Chunk*> chunks_; // null for a sound that could not be decoded
    QTimer reaper_;
};

class SdlPlayer : public AudioPlayer {
public:
    SdlPlayer(std::shared_ptr<SdlMixer> mixer, QString identifier)
        : mixer_(std::move(mixer)), identifier_(std::move(identifier)) {}
    ~SdlPlayer() override {
        if (channel >= 0)
            mixer_->orphan(channel);
    }
    void play(const QString& name) override { mixer_->play(*this, name); }
    QString identifier() const override { return identifier_; }

    const SdlMixer* mixer() const { return mixer_.get(); }

    // Set by the mixer: the channel this player sounds on, and what it plays there.
    int channel = -1;
    QString sound;

private:
    std::shared_ptr<SdlMixer> mixer_;
    QString identifier_;
};

void SdlMixer::open() {
    // SDL would otherwise take SIGINT and SIGTERM for itself, and Ctrl+C or kill would no
    // longer end the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto tryOpen = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        if (Mix_OpenAudio(SdlAudioService::kFrequency, AUDIO_S16SYS, 2,
                          SdlAudioService::kBufferFrames) == 0)
            return true;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    };
    open_ = tryOpen();
    if (!open_) {
        // SDL does not fall back by itself when the machine has no sound device.
        const QString reason = QString::fromUtf8(SDL_GetError());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open_ = tryOpen();
        printLine(QStringLiteral("No sound device could be opened (%1): the game goes on "
                                 "without sound")
                      .arg(reason));
        if (!open_)
            return;
    }
    Mix_Init(MIX_INIT_MP3);
    allocated_ = Mix_AllocateChannels(kChannelBlock);
    for (int c = 0; c < allocated_; ++c)
        free_.insert(c);
}

void SdlMixer::close() {
    if (!open_)
        return;
    open_ = false;
    reaper_.stop();
    Mix_HaltChannel(-1);
    for (SdlPlayer* owner : std::as_const(owners_)) {
        if (owner) {
            owner->channel = -1;
            owner->sound.clear();
        }
    }
    owners_.clear();
    free_.clear();
    allocated_ = 0;
    for (Mix_Chunk* chunk : std::as_const(chunks_))
        if (chunk)
            Mix_FreeChunk(chunk);
    chunks_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit(); // also forgets the hints, so a later open starts afresh
}

Mix_Chunk* SdlMixer::chunk(const QString& name) {
    if (!open_)
        return nullptr;
    const auto found = chunks_.constFind(name);
    if (found != chunks_.cend())
        return found.value();
    Mix_Chunk* decoded = nullptr;
    QString reason;
    QFile file(QStringLiteral(":/assets/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("no such asset");
    } else {
        const QByteArray data = file.readAll();
        // The mixer decodes the whole sound here, so data need not outlive the call.
        decoded = Mix_LoadWAV_RW(SDL_RWFromConstMem(data.constData(), int(data.size())), 1);
        if (!decoded)
            reason = QString::fromUtf8(SDL_GetError());
    }
    if (!decoded)
        printLine(QStringLiteral("The sound %1 cannot be played: %2").arg(name, reason));
    chunks_.insert(name, decoded);
    return decoded;
}

int SdlMixer::decodedCount() const {
    int count = 0;
    for (Mix_Chunk* chunk : chunks_)
        count += chunk ? 1 : 0;
    return count;
}

int SdlMixer::takeChannel() {
    if (free_.empty()) {
        const int before = allocated_;
        allocated_ = Mix_AllocateChannels(allocated_ + kChannelBlock);
        for (int c = before; c < allocated_; ++c)
            free_.insert(c);
        if (free_.empty())
            return -1;
    }
    const int channel = *free_.begin();
    free_.erase(free_.begin());
    return channel;
}

void SdlMixer::play(SdlPlayer& player, const QString& name) {
    Mix_Chunk* sound = chunk(name);
    if (!sound)
        return;
    if (player.channel < 0) {
        player.channel = takeChannel();
        if (player.channel < 0)
            return;
        owners_.insert(player.channel, &player);
    }
    // On a channel that is still sounding this replaces the sound at once, from its start.
    if (Mix_PlayChannel(player.channel, sound, 0) < 0) {
        owners_.remove(player.channel);
        free_.insert(player.channel);
        player.channel = -1;
        player.sound.clear();
        return;
    }
    player.sound = name;
    if (!reaper_.isActive())
        reaper_.start();
}

void SdlMixer::orphan(int channel) {
    const auto found = owners_.find(channel);
    if (found == owners_.end())
        return;
    if (open_ && Mix_Playing(channel)) {
        found.value() = nullptr;
        return;
    }
    owners_.erase(found);
    free_.insert(channel);
}

void SdlMixer::reap() {
    for (auto it = owners_.begin(); it != owners_.end();) {
        if (Mix_Playing(it.key())) {
            ++it;
            continue;
        }
        if (SdlPlayer* owner = it.value()) {
            owner->channel = -1;
            owner->sound.clear();
        }
        free_.insert(it.key());
        it = owners_.erase(it);
    }
    if (owners_.isEmpty())
        reaper_.stop();
}

SdlAudioService::SdlAudioService() : mixer_(std::make_shared<SdlMixer>()) {
    mixer_->open();
    // Closing the device while the application object still exists keeps the audio thread
    // from outliving the libraries it calls into at exit.
    if (auto* application = QCoreApplication::instance()) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, mixer_.get(),
                         [mixer = mixer_.get()] { mixer->close(); });
    }
}

SdlAudioService::~SdlAudioService() {
    shutdown();
}

std::shared_ptr<AudioPlayer> SdlAudioService::createPlayer(const QString& identifier) {
    return std::make_shared<SdlPlayer>(mixer_, identifier);
}

void SdlAudioService::preload(const QStringList& names) {
    for (const QString& name : names)
        mixer_->chunk(name);
}

QStringList SdlAudioService::assetsIn(const QString& folder) {
    QStringList names;
    const QDir dir(QStringLiteral(":/assets/") + folder);
    for (const QString& file : dir.entryList(QDir::Files, QDir::Name))
        names.append(folder + QLatin1Char('/') + file);
    return names;
}

void SdlAudioService::shutdown() {
    mixer_->close();
}

bool SdlAudioService::isOpen() const {
    return mixer_->isOpen();
}

QString SdlAudioService::driverName() const {
    if (!mixer_->isOpen())
        return {};
    return QString::fromUtf8(SDL_GetCurrentAudioDriver());
}

int SdlAudioService::channelsAllocated() const {
    return mixer_->channelsAllocated();
}

int SdlAudioService::channelsInUse() const {
    return mixer_->channelsInUse();
}

int SdlAudioService::chunksDecoded() const {
    return mixer_->decodedCount();
}

QString SdlAudioService::soundPlaying(const AudioPlayer& player) const {
    const auto* sdl = dynamic_cast<const SdlPlayer*>(&player);
    if (!sdl || sdl->mixer() != mixer_.get() || sdl->channel < 0 || !Mix_Playing(sdl->channel))
        return {};
    return sdl->sound;
}

int SdlAudioService::channelOf(const AudioPlayer& player) const {
    const auto* sdl = dynamic_cast<const SdlPlayer*>(&player);
    if (!sdl || sdl->mixer() != mixer_.get())
        return -1;
    return sdl->channel;
}

} // namespace platform
