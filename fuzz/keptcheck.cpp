#include "fuzzcheck.h"
#include "keptchecks.h"

#include <QUuid>

// A kept check's file as the test program reads it at its start and while it sends: whatever
// the user's data folder holds under the name, either no check or a check it can send.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    const std::optional<KeptChecks::Kept> kept = KeptChecks::parse(FuzzCheck::bytesOf(data, size));
    if (!kept)
        return 0;
    require(!kept->bank.isEmpty(), "a kept check names its bank");
    require(!QUuid::fromString(kept->check.id).isNull(), "a kept check has an id");
    require(!kept->check.letters.isEmpty(), "a kept check has letters");
    return 0;
}
