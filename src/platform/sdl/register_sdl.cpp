// The SDL entry of the backend table: a real window and the sound card.
// Built only with SDL (VOK_WITH_SDL), as an object library, so that this
// registration is linked into every program that has the backend.
#include "platform/audio_device.h"
#include "platform/backend.h"

namespace vok::platform::detail {

Backend* MakeSdlBackend();
AudioBackend* MakeSdlAudioBackend();

namespace {
const BackendRegistration kSdl({"sdl", MakeSdlBackend, MakeSdlAudioBackend});
}  // namespace

}  // namespace vok::platform::detail
