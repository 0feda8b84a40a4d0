/*
 * Fuzzes the GIFT reader and checks that its questions survive rewriting.
 */
#include "bankformatcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkReading(BankFormats::Format::Gift, data, size);
    // Failed checks abort before this.
    return 0;
}
