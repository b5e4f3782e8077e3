// Entry of the window-test programs: a routine file's ProgramMainRoutine on the runtime with
// the real freeglut window.
#include "lifecycle/lifecycle.h"
#include "window/window.h"

void ProgramMainRoutine();

int main(int argc, char** argv) {
  return runtime::RuntimeMain(argc, argv, ProgramMainRoutine,
                              {runtime::GlutWindowRun, runtime::GlutMessageBox});
}
