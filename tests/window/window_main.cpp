// Entry of the window-test programs: the runtime with the real freeglut window.
#include "core/core.h"

int main(int argc, char** argv) {
  return RuntimeMain(argc, argv);
}
