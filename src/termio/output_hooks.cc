#include "termio/output_hooks.h"

#include "termio/key_wait.h"
#include "termio/macro.h"
#include "termio/output.h"
#include "termio/time_warnings.h"

void BindOutputHooks() {
  OutputHooks hooks;
  hooks.expandMacro = ExpandMacro;
  hooks.beforeMessage = TimeWarningsBeforeMessage;
  hooks.whileStalled = LookWhileLineStalled;
  SetOutputHooks(hooks);
}
