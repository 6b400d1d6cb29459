#pragma once

// The base of the foundation layer's value objects, shared by the files of
// this folder: CFEqual and CFHash ask the objects themselves. Nothing
// outside platform/corefoundation/ includes this file.

#include "platform/corefoundation/CFBase.h"
#include "platform/objc/Object.h"

namespace Tavrel {
namespace Platform {

class CValueObject : public CObject
{
public:
    // Constants of the process behave as immortal: they take this many
    // references of their own, far more than any unbalanced releases.
    static const int kConstantReferences = 1 << 16;

    void MakeConstant() const
    {
        for (int i = 0; i < kConstantReferences; ++i)
            Retain();
    }

    // Only called with another value object.
    virtual bool IsEqualTo(const CValueObject& other) const = 0;
    virtual CFHashCode GetHash() const = 0;
};

} // namespace Platform
} // namespace Tavrel
