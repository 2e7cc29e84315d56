// Which parts of a forest map document a conversion between coordinate systems converts:
// the check boxes "Лесоустройство" and "Кадастър" of the transformation dialog, read by the
// document conversion. One pair for the process, both initially true. Main thread only.
#pragma once

namespace qm {

struct tconvertparts {
    bool Forest = true;
    bool Cadastre = true;
};

tconvertparts& ConvertParts();

} // namespace qm
