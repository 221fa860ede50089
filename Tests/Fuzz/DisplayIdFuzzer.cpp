// Fuzzes display discovery's readers of what the machine reports about its monitors: a monitor's
// device id (its headset type, its second part, the record it gives) and a monitor's EDID value
// (model and serial texts at fixed offsets, never read past the value's end).
#include "HeadMountedDisplay/Device/DisplayDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // The value exactly as long as the input, so that a read past its end is caught.
    std::vector<uint8_t> edid(data, data + size);
    CVR::String model, serial;
    if (CVR::DisplayDiscovery::parseEdidTexts(edid.data(), edid.size(), model, serial))
    {
        if (model.size() > 8 || serial.size() > 13)
            std::abort();
    }

    std::vector<char> id(data, data + size);
    id.push_back('\0');
    const int type = CVR::DisplayDiscovery::displayTypeOfId(id.data());
    const CVR::String part = CVR::DisplayDiscovery::secondIdPart(id.data());
    if (part.size() > size)
        std::abort();
    if (type != 0)
    {
        CVR::FoundDisplay record;
        CVR::DisplayDiscovery::describeHeadset(id.data(), record);
        if (record.displayType != type)
            std::abort();
    }
    return 0;
}
