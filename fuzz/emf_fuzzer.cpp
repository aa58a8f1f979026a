// Enhanced metafiles through the metafile player.

#include "fuzz_inputs.h"
#include "fuzz_main.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::renderEmf(fuzzing::bytesOf(data, size));
    return 0;
}
