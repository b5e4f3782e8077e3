// PRINT USING: the item operations in order, then the text printed as one PRINT item.
#include "screen/print_using_statement.h"

#include "ground/ground.h"
#include "screen/screen_internal.h"
#include "values/print_using.h"

namespace runtime {

void PrintUsingStatement(BasicString* format, const UsingArgument* items, int32_t count,
                         bool newline) {
  // A null format returns before anything is printed or released.
  if (ErrorPending() || format == nullptr) return;
  BasicString* text = NewString(0, false);
  // Each formatter returns the format position where the next item starts, so all items walk
  // through one format.
  int32_t position = 0;
  // Formatting stops at the first error; later items are skipped.
  for (int32_t i = 0; i < count && !ErrorPending(); ++i) {
    const UsingArgument& item = items[i];
    switch (item.kind) {
      case UsingArgument::kInteger:
        position = PrintUsingInteger(format, item.integer, position, text);
        break;
      case UsingArgument::kUnsigned:
        position = PrintUsingUnsigned(format, item.unsignedValue, position, text);
        break;
      case UsingArgument::kSingle:
        position = PrintUsingSingle(format, static_cast<float>(item.number), position, text);
        break;
      case UsingArgument::kDouble:
        position = PrintUsingDouble(format, static_cast<double>(item.number), position, text);
        break;
      case UsingArgument::kExtended:
        position = PrintUsingExtended(format, item.number, position, text);
        break;
      case UsingArgument::kString:
        position =
            PrintUsingString(format, position, text, item.string ? item.string : EmptyString);
        break;
    }
  }
  // After an error nothing is printed, but the text buffer is still freed.
  if (!ErrorPending()) {
    // PrintFit and then PrintString put the whole formatted text out as one PRINT item, ending the
    // line when newline is set.
    PrintFit(text);
    PrintString(text, newline);
  }
  FreeString(text);
  // The format is released only if it is temporary, after all items have used it.
  if (format->temporary) FreeString(format);
}

}  // namespace runtime
