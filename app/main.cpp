// Process entry of the analysis program in its window.
#include "lifecycle/lifecycle.h"
#include "trevana.h"
#include "window/window.h"

int main(int argc, char** argv) {
  return runtime::RuntimeMain(argc, argv, trevana::MainRoutine,
                              {runtime::GlutWindowRun, runtime::GlutMessageBox});
}
