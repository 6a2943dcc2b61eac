// The entry of the sound plug-in, which the program loads after its first frame.
#include "platform/sdl_audio.h"

extern "C" __attribute__((visibility("default"))) platform::AudioService*
snapwit_create_audio_service() {
    auto* audio = new platform::SdlAudioService();
    // Decoding the few short sounds now costs a few milliseconds once and spares the first play
    // of each its decoding.
    audio->preload(platform::SdlAudioService::assetsIn(QStringLiteral("sounds")));
    return audio;
}
