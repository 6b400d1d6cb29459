#pragma once

// The binary function family: TBinaryFunction<&FunctionsLibrary::X> makes
// each two-argument function of the scalar library an IBinaryFunction
// object, a surface z = f(x, y) with x the first argument.
//
// Members have no state. Each is a class of its own with its own type name
// and class GUID, registered with the objects factory under the
// IBinaryFunction interface only. `Module` (vector length) and `Modulo`
// (integer remainder) are different members.
//
// Each member has one shared instance, GetInstance(), made on first call and
// kept until the process ends. Holders borrow it (owned flag clear) and never
// delete or modify it; whoever needs an object of its own calls Clone().
// The Average instance is the default combining function of the composites.

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace Math {

template <double (*Function)(double, double)>
class TBinaryFunction : public virtual IBinaryFunction
{
public:
    TBinaryFunction() {}
    TBinaryFunction(const TBinaryFunction&) : Serialization::ISerialize(), Serialization::IDeSerialize(),
        Serialization::ISerializable(), Serialization::ITypeSerializable(), IBinaryFunction() {}
    TBinaryFunction& operator=(const TBinaryFunction&) { return *this; }

    // The process-wide shared instance (thread-safe first-use construction).
    static IBinaryFunction* GetInstance()
    {
        static TBinaryFunction instance;
        return &instance;
    }

    // Stateless: nothing to write.
    bool Serialize(Serialization::IWriteDataStream& /*stream*/) const override { return true; }
    ~TBinaryFunction() override {}
    const char* GetTypeId() const override { return Runtime::TTypeInfo<TBinaryFunction>::TypeId(); }
    double Evaluate(double x, double y) const override { return Function(x, y); }
    IBinaryFunction* Clone() const override { return new TBinaryFunction(); }
    // Stateless: nothing to read, on full and incremental streams alike.
    bool DeSerialize(const Serialization::IReadDataStream& /*stream*/) override { return true; }
};

} // namespace Math
} // namespace Tavrel

// Type names and class GUIDs, in registration order. The GUID texts are
// stored in saved data and matched byte for byte: never change them.
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Average>, "TBinaryFunction<&FunctionsLibrary::Average>", "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Max>, "TBinaryFunction<&FunctionsLibrary::Max>", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Min>, "TBinaryFunction<&FunctionsLibrary::Min>", "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Sum>, "TBinaryFunction<&FunctionsLibrary::Sum>", "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Difference>, "TBinaryFunction<&FunctionsLibrary::Difference>", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Product>, "TBinaryFunction<&FunctionsLibrary::Product>", "{6CD1764A-CCA1-4872-B522-E5D286388A08}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Power>, "TBinaryFunction<&FunctionsLibrary::Power>", "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Division>, "TBinaryFunction<&FunctionsLibrary::Division>", "{B5669294-5F80-4c67-B405-5D4B61363532}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Module>, "TBinaryFunction<&FunctionsLibrary::Module>", "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Distance>, "TBinaryFunction<&FunctionsLibrary::Distance>", "{9704DD1D-629D-45ea-AB62-D54657D47EC9}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Equality>, "TBinaryFunction<&FunctionsLibrary::Equality>", "{63B8D979-D152-438a-87B6-B48231AA2B6E}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::NotEqual>, "TBinaryFunction<&FunctionsLibrary::NotEqual>", "{BA4B3571-18B4-41af-90BE-C43889CFB186}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::LowerThan>, "TBinaryFunction<&FunctionsLibrary::LowerThan>", "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::LowerThanEqual>, "TBinaryFunction<&FunctionsLibrary::LowerThanEqual>", "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::GreaterThan>, "TBinaryFunction<&FunctionsLibrary::GreaterThan>", "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::GreaterThanEqual>, "TBinaryFunction<&FunctionsLibrary::GreaterThanEqual>", "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::And>, "TBinaryFunction<&FunctionsLibrary::And>", "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Or>, "TBinaryFunction<&FunctionsLibrary::Or>", "{31547569-62DE-4f2d-817B-E272ACD7E188}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Modulo>, "TBinaryFunction<&FunctionsLibrary::Modulo>", "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::X>, "TBinaryFunction<&FunctionsLibrary::X>", "{665E9CCB-3130-40d1-A010-CF45501EF826}")
TAVREL_TYPE_INFO(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Y>, "TBinaryFunction<&FunctionsLibrary::Y>", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}")

// Registered by BinaryFunctions.cpp (the flag holds the registration result).
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Average>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Max>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Min>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Sum>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Difference>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Product>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Power>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Division>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Module>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Distance>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Equality>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::NotEqual>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::LowerThan>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::LowerThanEqual>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::GreaterThan>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::GreaterThanEqual>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::And>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Or>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Modulo>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::X>, Tavrel::Math::IBinaryFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TBinaryFunction<&Tavrel::Math::FunctionsLibrary::Y>, Tavrel::Math::IBinaryFunction)
