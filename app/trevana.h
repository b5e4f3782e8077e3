// The analysis program as its entries see it: the main routine to hand to the runtime.
#pragma once

namespace trevana {

// Banner, first-time sequence or menu, report; runs on the runtime's program thread.
void MainRoutine();

}  // namespace trevana
