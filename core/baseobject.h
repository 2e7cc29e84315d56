// The root of every engine object type. Engine objects are polymorphic and are held by
// pointer; the owner disposes them with delete, which runs the virtual destructor (the
// object's `Done`). A field that a descendant's constructor does not set starts as zero,
// nullptr, false or an empty string through its default member initialiser.
#pragma once

namespace qm {

class tbaseobject {
public:
    tbaseobject() = default;
    virtual ~tbaseobject() = default;

protected:
    // Copies only through a descendant that means to be copied (no slicing through the root).
    tbaseobject(const tbaseobject&) = default;
    tbaseobject& operator=(const tbaseobject&) = default;
};

} // namespace qm
