// The text-row watcher's record (see text_watch.h).
#include "screen/text_watch.h"

namespace runtime {

TextRowWatch textRowWatch;

}  // namespace runtime
