// A script test whose command rows start as the script's own and are put
// back after it, for the tests of the rows that the screens register.
#pragma once
#include "script/commands.h"
#include "script_fixture.h"

namespace vok::test {

class ScreenCallsTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    script::ResetCommandRows();
  }
  void TearDown() override {
    script::ResetCommandRows();
    ScriptTest::TearDown();
  }
};

}  // namespace vok::test
