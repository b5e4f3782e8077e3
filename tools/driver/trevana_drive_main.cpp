// Process entry of trevana-drive: the analysis program run headless by the scripted driver.
#include "app/trevana.h"
#include "driver/driver.h"

int main(int argc, char** argv) {
  return DriverMain(argc, argv, trevana::MainRoutine);
}
