// Process entry of the analysis program in its window.
#include "core/core.h"

int main(int argc, char** argv) { return RuntimeMain(argc, argv); }
