/*
 * Changes the state of the core layer's modules and checks that one ResetCoreLayer call puts it
 * all back. Each table row pairs a function that dirties a module with one that tells whether it
 * is fresh again, and ExpectLayerReset gets the table together with the reset. Rows read their
 * state directly, except the last, which has to report once more to see whether the run of repeats
 * was forgotten.
 */
#include "core/layer_state.h"

#include <gtest/gtest.h>

#include <string>

#include "gloss_stub.h"
#include "layer_reset.h"
#include "platform/dialogs.h"
#include "reset_state.h"

namespace {

using namespace vok::core;
using vok::test::ModuleReset;

// The same text reported many times in a row: a fresh run shows the first
// of them in a message box again.
bool RepeatsFresh() {
  // The probe makes a real report, so the log is copied first and put back at the end.
  const ReportLog saved = Reports();
  Reports() = ReportLog{};
  Reports().enabled = true;
  ReportError("core layer: once more");
  // The fresh log counts boxes from 0. A run still remembered from the 25 reports is past its
  // third box, so the count would stay 0.
  const bool boxed = Reports().boxes == 1;
  Reports() = saved;
  return boxed;
}

TEST(CoreLayer, OneResetPutsBackEveryModule) {
  vok::platform::SetMessageGloss(vok::test::StubGloss, false);
  vok::test::ResetAllState();
  const ModuleReset modules[] = {
      {"input latches",
       [] {
         Input().leftDown = 1;
         Input().rightDown = 1;
         Input().autoSkip = 1;
       },
       [] { return Input().leftDown == 0 && Input().rightDown == 0 && Input().autoSkip == 0; }},
      {"display key", [] { DisplayKeyChoice() = 1; }, [] { return DisplayKeyChoice() == -1; }},
      {"quit handshake", [] { QuitRequested() = 1; }, [] { return QuitRequested() == 0; }},
      {"script thread", [] { ScriptThreadAlive() = 1; }, [] { return ScriptThreadAlive() == 0; }},
      {"comfort input",
       [] {
         Comfort().wheelUp = 2;
         Comfort().keys = 1;
         SetAutoAdvance(true);
       },
       [] { return Comfort().wheelUp == 0 && Comfort().keys == 0 && Comfort().autoAdvance == 0; }},
      {"comfort settings",
       [] {
         ComfortConfig().textLog = false;
         ComfortConfig().autosaveMinutes = 0;
         SettleClockDefaults(false);
       },
       [] {
         const ComfortSettings& c = ComfortConfig();
         return c.textLog && c.autosaveMinutes == 5 && c.skipRead == -1 && c.logVoice == -1;
       }},
      {"page text hook", [] { PageTextHook() = [] { return std::string("page"); }; },
       [] { return PageTextHook() == nullptr; }},
      {"report log",
       [] {
         Reports().enabled = true;
         ReportError("core layer: a report");
       },
       [] { return !Reports().enabled && Reports().lines.empty() && Reports().boxes == 0; }},
      {"message box caption", [] { SetReportCaption("A game"); },
       [] { return CoreLayer().data.reportCaption.empty(); }},
      {"repeated reports",
       [] {
         // The text must equal the one in RepeatsFresh: a different text starts a new run and is
         // boxed even without a reset.
         for (int n = 0; n < 25; ++n) ReportError("core layer: once more");
       },
       RepeatsFresh},
  };
  ::testing::internal::CaptureStderr();
  vok::test::ExpectLayerReset(modules, ResetCoreLayer);
  ::testing::internal::GetCapturedStderr();
  vok::platform::SetMessageGloss(nullptr, false);
}

}  // namespace
