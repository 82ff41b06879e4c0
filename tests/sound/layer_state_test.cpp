/*
 * Hands ExpectLayerReset a table whose row names the wave directory, fills it and tells whether it
 * is empty, together with ResetSoundLayer as the reset under test.
 */
#include "sound/layer_state.h"

#include <gtest/gtest.h>

#include "layer_reset.h"
#include "reset_state.h"
#include "sound/wave_stream.h"

namespace {

using vok::test::ModuleReset;

TEST(SoundLayer, OneResetEmptiesTheWaveDirectory) {
  vok::test::ResetAllState();
  const ModuleReset modules[] = {
      {"wave directory", [] { vok::sound::WaveSetDirectory("voices"); },
       [] { return vok::sound::Wave().waveDirectory[0] == '\0'; }},
  };
  vok::test::ExpectLayerReset(modules, vok::sound::ResetSoundLayer);
}

}  // namespace
