// libFuzzer target for the head-mounted-display runtime's JSON reader: any bytes, parsed as a text,
// walked and copied, must neither crash nor read outside the text.

#include <cstdint>
#include <cstring>
#include <vector>

#include "HeadMountedDisplay/Kernel/JSON.h"

namespace
{
int walk(const CVR::JSON* item, int depth)
{
  int count = 1;
  for (CVR::JSON* child = item->firstItem(); child; child = item->nextItem(child))
  {
    count += walk(child, depth + 1);
    item->itemByName(child->name.toCStr());
    (void)child->value.characterLength();
  }
  return count + item->arraySize();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The reader takes terminated texts: the bytes are copied into a block of their own size plus
  // the terminator, so AddressSanitizer sees any read past it.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  const char* error = nullptr;
  CVR::JSON* root = CVR::JSON::parse(text.data(), &error);
  if (root)
  {
    walk(root, 0);
    CVR::JSON* copy = root->copy();
    copy->release();
    root->release();
  }
  return 0;
}
