// The sound layer's mutable state is one struct, WaveStream (Wave()): the
// device, the four channels, the master volume and the wave directory. It
// is made once and never destroyed, because the device thread may run on
// while statics are torn down; its device and channels are opened and
// closed by WaveInit and the close call, not by a reset. ResetSoundLayer
// puts back what a fresh run starts with and a test may change: the wave
// directory, empty.
#pragma once

namespace vok::sound {

void ResetSoundLayer();

}  // namespace vok::sound
