/*
 * Turns plain double-to-double functions into objects that can be evaluated, cloned and stored
 * through the IFunction interface. The wrapped function is a template argument, so it belongs to
 * the class and is not data in the object; that is why copying, saving and loading have nothing to
 * carry. Code that only calls a function can borrow the pointer from GetInstance(), while code
 * that hands an object to an owner takes a Clone(), as the formula builders do. The two lists
 * below the class give each instantiation its stored identity and declare its factory, so a new
 * member needs an entry in both.
 */
#pragma once

// The unary function family: TFunction<&FunctionsLibrary::X> makes each
// one-argument function of the scalar library an IFunction object.
//
// Members have no state. Each is a class of its own with its own type name
// and class GUID (a stored square-root curve is just the square-root class
// GUID and an empty object), registered with the objects factory under the
// IFunction interface only.
//
// Each member has one shared instance, GetInstance(), made on first call and
// kept until the process ends. Holders borrow it (owned flag clear) and never
// delete or modify it; whoever needs an object of its own calls Clone().
// The Identity instance is the default function member of the composites.

#include "foundation/runtime/ObjectsFactory.h"
#include "foundation/runtime/TypeInfo.h"
#include "math/Function.h"
#include "math/FunctionsLibrary.h"

namespace Tavrel {
namespace Math {

// The argument must be a function taking and returning double whose address is known at compile
// time. Two different functions give two unrelated classes: the Sin and Cos members differ by type
// alone, so the class GUID is enough to restore the right one from stored data. A data member
// added here would be lost without any error by Clone(), the copy operations and both
// serialization methods, so all of them would have to change together with it.
template <double (*Function)(double)>
class TFunction : public virtual IFunction
{
public:
    // Has to be written out because the copy constructor below is declared by hand, and any
    // declared constructor suppresses the implicit default one. GetInstance() and Clone() both
    // build their objects through it.
    TFunction() {}
    // Takes nothing from its argument and default-constructs the bases. The serialization
    // interfaces can be named here, although TFunction does not derive from them directly, only
    // because they are virtual bases, which the most derived class constructs itself. If the
    // interface hierarchy changes, this list has to follow: naming a class that is no longer a
    // virtual or direct base does not compile.
    TFunction(const TFunction&) : Serialization::ISerialize(), Serialization::IDeSerialize(),
        Serialization::ISerializable(), Serialization::ITypeSerializable(), IFunction() {}
    // Both sides are the same instantiation and so already wrap the same function, which leaves
    // nothing to copy; self-assignment needs no special case. Assigning a Cos object to a Sin
    // object does not compile, since the two are different classes.
    TFunction& operator=(const TFunction&) { return *this; }

    // The process-wide shared instance (thread-safe first-use construction).
    static IFunction* GetInstance()
    {
        // One static exists per instantiation, hence one per wrapped function. It is destroyed
        // during static destruction, in reverse order of construction, so a static object that was
        // built before the first call here outlives the instance and must not use a borrowed
        // pointer in its destructor.
        static TFunction instance;
        // The address of a static object, not of a heap object: passing it to delete, or to an
        // owner that deletes, is undefined behaviour. The pointer is not const, so the type alone
        // does not stop a holder from doing so.
        return &instance;
    }

    // Stateless: nothing to write.
    bool Serialize(Serialization::IWriteDataStream& /*stream*/) const override { return true; }
    // Clones are held and deleted through IFunction pointers, which needs a virtual destructor;
    // the override makes the compiler check that the base really has one.
    ~TFunction() override {}
    // The lookup is made per instantiation and answered by the matching type info entry below the
    // class.
    const char* GetTypeId() const override { return Runtime::TTypeInfo<TFunction>::TypeId(); }
    // The target is fixed at compile time, so the object stores no pointer that could be null.
    // Whatever the library function returns for arguments outside its domain, including NaN or
    // infinity, is passed on unchanged; no range check happens here.
    double Evaluate(double x) const override { return Function(x); }
    // Makes a fresh object instead of copying this one, which is equivalent because there is no
    // state. It can therefore be called on the shared instance from several threads. The caller
    // owns the result and has to delete it.
    IFunction* Clone() const override { return new TFunction(); }
    // Stateless: nothing to read, on full and incremental streams alike.
    bool DeSerialize(const Serialization::IReadDataStream& /*stream*/) override { return true; }
};

} // namespace Math
} // namespace Tavrel

// Type names and class GUIDs, in registration order. The GUID texts are
// stored in saved data and matched byte for byte: never change them.
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Identity>, "TFunction<&FunctionsLibrary::Identity>", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Negate>, "TFunction<&FunctionsLibrary::Negate>", "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Square>, "TFunction<&FunctionsLibrary::Square>", "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::SquareRoot>, "TFunction<&FunctionsLibrary::SquareRoot>", "{9BA5267D-D300-4315-8C25-BDF46423F139}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Exp>, "TFunction<&FunctionsLibrary::Exp>", "{40211AEA-B310-4254-BE94-B7E5B99CE707}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Log>, "TFunction<&FunctionsLibrary::Log>", "{7367BBAB-A156-48b9-A512-4F1912C56839}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp>, "TFunction<&FunctionsLibrary::NormExp>", "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog>, "TFunction<&FunctionsLibrary::NormLog>", "{94E073D9-BACD-49be-B08C-A70980F5E84E}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp1>, "TFunction<&FunctionsLibrary::NormExp1>", "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog1>, "TFunction<&FunctionsLibrary::NormLog1>", "{10DF14BD-357A-4458-905B-369AD2FD8B21}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp2>, "TFunction<&FunctionsLibrary::NormExp2>", "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog2>, "TFunction<&FunctionsLibrary::NormLog2>", "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp3>, "TFunction<&FunctionsLibrary::NormExp3>", "{F9CA1474-22AE-400b-AFC8-D9A077738A81}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog3>, "TFunction<&FunctionsLibrary::NormLog3>", "{7F4CF089-3DF2-40e4-83F3-736603B40160}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::TodB>, "TFunction<&FunctionsLibrary::TodB>", "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::FromdB>, "TFunction<&FunctionsLibrary::FromdB>", "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Not>, "TFunction<&FunctionsLibrary::Not>", "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Cos>, "TFunction<&FunctionsLibrary::Cos>", "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Sin>, "TFunction<&FunctionsLibrary::Sin>", "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Tan>, "TFunction<&FunctionsLibrary::Tan>", "{4E0F4888-B561-4e5a-9563-315B667D1E18}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Cosh>, "TFunction<&FunctionsLibrary::Cosh>", "{83C7C189-D7BB-4b92-899F-892D82545E44}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Sinh>, "TFunction<&FunctionsLibrary::Sinh>", "{07429AE8-D018-4df8-B2F3-C9534773818F}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Tanh>, "TFunction<&FunctionsLibrary::Tanh>", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Floor>, "TFunction<&FunctionsLibrary::Floor>", "{D40F8690-718C-4618-8C0F-0557C0DE4093}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Ceil>, "TFunction<&FunctionsLibrary::Ceil>", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Round>, "TFunction<&FunctionsLibrary::Round>", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}")
TAVREL_TYPE_INFO(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Abs>, "TFunction<&FunctionsLibrary::Abs>", "{7D162F87-5903-4052-9DE6-1A40211A5812}")

// Registered by UnaryFunctions.cpp (the flag holds the registration result).
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Identity>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Negate>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Square>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::SquareRoot>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Exp>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Log>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp1>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog1>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp2>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog2>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormExp3>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::NormLog3>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::TodB>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::FromdB>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Not>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Cos>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Sin>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Tan>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Cosh>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Sinh>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Tanh>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Floor>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Ceil>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Round>, Tavrel::Math::IFunction)
TAVREL_DECLARE_OBJECT_FACTORY(Tavrel::Math::TFunction<&Tavrel::Math::FunctionsLibrary::Abs>, Tavrel::Math::IFunction)
