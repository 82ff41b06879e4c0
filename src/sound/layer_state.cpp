/*
 * Empties the wave directory through its setter, under the player's lock.
 */
#include "sound/layer_state.h"

#include "sound/wave_stream.h"

namespace vok::sound {

void ResetSoundLayer() { WaveSetDirectory(""); }

}  // namespace vok::sound
