// Every picture kind through the viewer's decoder, the kind decided from the content.

#include "fuzz_inputs.h"
#include "fuzz_main.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The decoder never gives a picture without pixels: the viewer would
    // show nothing and report nothing.
    if (fuzzing::decodeAnyPicture(fuzzing::bytesOf(data, size)) == fuzzing::Outcome::EmptyPicture)
        __builtin_trap();
    return 0;
}
