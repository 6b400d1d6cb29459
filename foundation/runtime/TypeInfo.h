#pragma once

// Run-time type descriptors.
//
// Every creatable class and every interface has a short type name and a type
// identifier written as a GUID text, "{" + 8-4-4-4-12 hexadecimal digits + "}"
// (38 characters). Identifiers are compared as exact byte strings: letter case
// is part of the identifier.
//
// A type gets its name and identifier from TAVREL_TYPE_INFO, written once at
// global scope (with the type fully qualified) in the header that owns the
// type:
//
//   TAVREL_TYPE_INFO(Tavrel::Foo::IBar, "IBar", "{01234567-89AB-4cde-F012-3456789ABCDE}")
//
// Code reaches the constants without an instance through
// TTypeInfo<T>::TypeName() / TypeId(), and the descriptor object of a type
// through TTypeInfo<T>::GetInstance().

namespace Tavrel {
namespace Runtime {

// Interface of a type descriptor. Both texts are static constants; the
// caller never frees them.
class IRTTypeInfo
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetId() const = 0;
    virtual ~IRTTypeInfo() {}
};

// Descriptor of one type T. Holds no data: the name and identifier are the
// per-type constants TypeName() and TypeId(), supplied by TAVREL_TYPE_INFO.
template <class T>
class TTypeInfo : public IRTTypeInfo
{
public:
    static const char* TypeName();
    static const char* TypeId();

    // The single descriptor of T, built on first call (thread-safe static
    // initialisation) and kept until exit.
    static const TTypeInfo& GetInstance()
    {
        static const TTypeInfo instance;
        return instance;
    }

    const char* GetName() const override { return TypeName(); }
    const char* GetId() const override { return TypeId(); }
};

} // namespace Runtime
} // namespace Tavrel

// Gives type T (fully qualified, at global scope) its name and identifier.
#define TAVREL_TYPE_INFO(T, name, id)                                            \
    namespace Tavrel {                                                           \
    namespace Runtime {                                                          \
    template <> inline const char* TTypeInfo<T>::TypeName() { return name; }     \
    template <> inline const char* TTypeInfo<T>::TypeId() { return id; }         \
    }                                                                            \
    }

// Built-in plain types. Factories for float, double and char are registered
// by the foundation library itself (each as its own class and interface), so
// CreateObjectByClassId of their identifiers yields a new zero value.
TAVREL_TYPE_INFO(float, "Float32", "{D7393EC0-18C1-4733-B0B0-26C5E5CBFBE9}")
TAVREL_TYPE_INFO(double, "Float64", "{78341601-E4A6-4c98-88F4-79B2619C9AE1}")
TAVREL_TYPE_INFO(int, "Int32", "{3D11DCDA-619C-4c63-A566-527B32603438}")
TAVREL_TYPE_INFO(unsigned int, "Uint32", "{5F2EE21E-8567-4bd1-8775-4D11BF81D15E}")
TAVREL_TYPE_INFO(char, "char", "{48317915-FFB3-43b3-BE98-21A9441D79C3}")
TAVREL_TYPE_INFO(unsigned char, "unsigned char", "{A96B382D-2DC3-43b7-81EA-659C058052E3}")
TAVREL_TYPE_INFO(long, "long", "{A898C9B1-23FF-4e0f-B553-1C42BB381B19}")
TAVREL_TYPE_INFO(unsigned long, "unsigned long", "{E92FC8A6-9D03-477b-A398-00C2F51CED99}")
TAVREL_TYPE_INFO(bool, "bool", "{6E9BB86C-F5DD-4a4e-BEC5-1085271310E1}")
TAVREL_TYPE_INFO(float*, "Float32*", "{BA2F0DD1-981B-4e8f-B591-D73382EBE196}")
TAVREL_TYPE_INFO(double*, "Float64*", "{F0CDC7F7-652A-4060-9F5C-0F90E981AE6E}")
TAVREL_TYPE_INFO(int*, "Int32*", "{0F264C9C-BBCC-4ae1-839A-F8BD15EEC075}")
TAVREL_TYPE_INFO(unsigned int*, "Uint32*", "{6A1C0E52-3B7D-4f2a-9C84-D15E27B09F43}")
TAVREL_TYPE_INFO(unsigned char*, "unsigned char*", "{CBB2F3DB-5FBB-4e6c-A371-58431A03953D}")
TAVREL_TYPE_INFO(char*, "char*", "{A4DF3AE3-ED5B-4804-9290-FDBC9350A708}")
TAVREL_TYPE_INFO(long*, "long*", "{2733C1C6-A8B6-4b33-9705-3E531A47E993}")
TAVREL_TYPE_INFO(unsigned long*, "unsigned long*", "{DA1D5872-B240-47a7-B673-13255E112184}")
TAVREL_TYPE_INFO(bool*, "bool*", "{99E4F6D8-436A-43f2-A427-80D5CB6EDAC2}")
