#pragma once

// Writes a function as a typed object to XML text, parses the text and
// re-creates the function through the objects factory from the stored "type":
// the way a preset or a skin reads a stored function back.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "serialization/Serializers.h"
#include "serialization/XMLDataObject.h"

namespace Tavrel {
namespace Math {
namespace Testing {

// Null when the text does not read back.
template <class Interface>
std::unique_ptr<Interface> RoundTripTyped(const Interface& object)
{
    Serialization::CXmlDataObject written("State", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(written.WriteObject("member", Serialization::CTypeSerializer(&object)));
    char* printed = nullptr;
    EXPECT_TRUE(written.PrintToString(printed));
    const std::string text = printed != nullptr ? printed : "";
    delete[] printed;

    Serialization::CXmlDataObject read("State", Serialization::kXmlModeAttributes);
    EXPECT_TRUE(read.LoadFromString(text.c_str(), text.size()));
    Interface* target = nullptr;
    Serialization::TRuntimeDeSerializer<Interface> reader(&target);
    EXPECT_TRUE(read.ReadObject("member", reader));
    return std::unique_ptr<Interface>(target);
}

} // namespace Testing
} // namespace Math
} // namespace Tavrel
