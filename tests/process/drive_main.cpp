// Entry of the small test programs run by the scripted driver: each links one routine file
// that defines ProgramMainRoutine.
#include "driver/driver.h"

using namespace runtime;

void ProgramMainRoutine();

int main(int argc, char** argv) {
  return DriverMain(argc, argv, ProgramMainRoutine);
}
