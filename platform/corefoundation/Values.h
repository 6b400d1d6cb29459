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

// Whether an object is of one of the layer's types (CFGetTypeID).
bool IsStringObject(const void* object);
bool IsNumberObject(const void* object);
bool IsBooleanObject(const void* object);
bool IsDictionaryObject(const void* object);
bool IsArrayObject(const void* object);
bool IsDataObject(const void* object);
bool IsURLObject(const void* object);

} // namespace Platform
} // namespace Tavrel
