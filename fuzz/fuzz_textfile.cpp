/*
 * Fuzzer entry point: each input goes to the message text file target, then 0 is returned.
 */
#include "support/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTargets::messageTextFile(data, size);
    return 0;
}
