#include "math/formula/ParametrizedFormula.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <boost/unordered_map.hpp>

#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/CharString.h"
#include "foundation/core/StringHash.h"
#include "math/BinaryCompositions.h"
#include "math/Constants.h"
#include "math/FunctionProxy.h"
#include "math/formula/LocalFormulaBuilders.h"

using Tavrel::Core::CCharString;
using Tavrel::Math::CBinaryFunctionProxy;
using Tavrel::Math::CFormulaNode;
using Tavrel::Math::CFunctionProxy;
using Tavrel::Math::IBinaryFunction;
using Tavrel::Math::IConstant;
using Tavrel::Math::IFunction;
using Tavrel::Math::TIParametrizedFunction;

namespace {

// What differs between the three kinds of formula.
template <class Interface>
struct TParametrizedKind;

template <>
struct TParametrizedKind<IConstant>
{
    typedef Tavrel::Math::CConstant CNumberPlaceholder;
    typedef CConstantFormulaBuilder CPlainBuilder;
};

template <>
struct TParametrizedKind<IFunction>
{
    typedef Tavrel::Math::CConstantFunction CNumberPlaceholder;
    typedef CFunctionFormulaBuilder CPlainBuilder;
};

template <>
struct TParametrizedKind<IBinaryFunction>
{
    typedef Tavrel::Math::CConstantBinaryFunction CNumberPlaceholder;
    typedef CBinaryFunctionFormulaBuilder CPlainBuilder;
};

// Parameter name to the placeholders of that name, in the order they were
// built. The lists point into the built function and never own.
template <class Placeholder>
using TPlaceholderMap = boost::unordered_map<CCharString, std::vector<Placeholder*>,
                                             Tavrel::CoreUtilities::CCharStringHash,
                                             Tavrel::CoreUtilities::CCharStringEquals>;

// The name of a map entry, as a C string owned by the map.
struct CKeyAdapt
{
    template <class Entry>
    static const char* Get(const Entry& entry) { return entry.first.GetString(); }
};

template <class Map>
Tavrel::Containers::IConstValueIterator<const char*>* CreateKeysIterator(const Map& map)
{
    return new Tavrel::Containers::TStdConstValueIterator<const char*, Map, CKeyAdapt>(map);
}

template <class Map>
void InitMap(Map& map)
{
    map.max_load_factor(Tavrel::CoreUtilities::kMaxLoadFactor);
}

template <class Placeholder>
void AddPlaceholder(TPlaceholderMap<Placeholder>& map, const char* name, Placeholder* placeholder)
{
    map[CCharString(name)].push_back(placeholder);
}

// The placeholders of `name`, or null when it is no parameter of the map.
template <class Placeholder>
const std::vector<Placeholder*>* FindPlaceholders(const TPlaceholderMap<Placeholder>& map, const char* name)
{
    if (name == nullptr)
        return nullptr;
    typename TPlaceholderMap<Placeholder>::const_iterator found = map.find(CCharString(name));
    return found != map.end() ? &found->second : nullptr;
}

// The name under a PARAM node, or null when the node is not shaped so.
const char* ParameterName(const CFormulaNode& node)
{
    return node.GetChildCount() == 1 ? node.GetChild(0).GetText() : nullptr;
}

bool IsUsableName(const char* name)
{
    return name != nullptr && name[0] != 0;
}

} // namespace

// ---- TParametrizedFunction --------------------------------------------------

template <class Interface>
class TParametrizedFunction : public TIParametrizedFunction<Interface>
{
public:
    typedef typename TParametrizedKind<Interface>::CNumberPlaceholder CNumberPlaceholder;

    TParametrizedFunction() : m_function(nullptr)
    {
        InitMap(m_numberParameters);
        InitMap(m_functionParameters);
        InitMap(m_binaryFunctionParameters);
    }
    TParametrizedFunction(const TParametrizedFunction&) = delete;
    TParametrizedFunction& operator=(const TParametrizedFunction&) = delete;

    Interface* GetFunction() override { return m_function; }

    bool SetParameter(const char* name, double value) override
    {
        const std::vector<CNumberPlaceholder*>* placeholders = FindPlaceholders(m_numberParameters, name);
        if (placeholders == nullptr)
            return false;
        for (CNumberPlaceholder* placeholder : *placeholders)
            placeholder->SetValue(value);
        return true;
    }

    bool SetFunctionParameter(const char* name, const IFunction& function) override
    {
        return SetProxies(m_functionParameters, name, function);
    }

    bool SetBinaryFunctionParameter(const char* name, const IBinaryFunction& function) override
    {
        return SetProxies(m_binaryFunctionParameters, name, function);
    }

    Tavrel::Containers::IConstValueIterator<const char*>* CreateParameterNamesIterator() const override
    {
        return CreateKeysIterator(m_numberParameters);
    }

    Tavrel::Containers::IConstValueIterator<const char*>* CreateFunctionParameterNamesIterator() const override
    {
        return CreateKeysIterator(m_functionParameters);
    }

    Tavrel::Containers::IConstValueIterator<const char*>* CreateBinaryFunctionParameterNamesIterator()
        const override
    {
        return CreateKeysIterator(m_binaryFunctionParameters);
    }

    // The lists first, then the function with every placeholder in it.
    ~TParametrizedFunction() override
    {
        ClearParameters();
        delete m_function;
    }

    // The lists point into the function they were built against. Replacing
    // that function by another drops them: the new function's placeholders
    // are unknown, and the old ones are deleted with the old function.
    void SetFunction(Interface* function) override
    {
        if (function == m_function)
            return;
        if (m_function != nullptr)
        {
            ClearParameters();
            delete m_function;
        }
        m_function = function;
    }

    // Used by the builders while they build against this object.
    void AddNumberPlaceholder(const char* name, CNumberPlaceholder* placeholder)
    {
        AddPlaceholder(m_numberParameters, name, placeholder);
    }

    void AddFunctionPlaceholder(const char* name, CFunctionProxy* proxy)
    {
        AddPlaceholder(m_functionParameters, name, proxy);
    }

    void AddBinaryFunctionPlaceholder(const char* name, CBinaryFunctionProxy* proxy)
    {
        AddPlaceholder(m_binaryFunctionParameters, name, proxy);
    }

private:
    // One clone serves every proxy of the name; the first proxy owns it.
    template <class Proxy, class Function>
    static bool SetProxies(const TPlaceholderMap<Proxy>& map, const char* name, const Function& function)
    {
        const std::vector<Proxy*>* proxies = FindPlaceholders(map, name);
        if (proxies == nullptr)
            return false;
        if (proxies->empty())
            return true;
        const Function* clone = function.Clone();
        bool first = true;
        for (Proxy* proxy : *proxies)
        {
            proxy->SetTarget(clone, first);
            first = false;
        }
        return true;
    }

    void ClearParameters()
    {
        m_numberParameters.clear();
        m_functionParameters.clear();
        m_binaryFunctionParameters.clear();
    }

    TPlaceholderMap<CNumberPlaceholder> m_numberParameters;
    TPlaceholderMap<CFunctionProxy> m_functionParameters;
    TPlaceholderMap<CBinaryFunctionProxy> m_binaryFunctionParameters;
    Interface* m_function;
};

// ---- Builders -----------------------------------------------------------------

// A plain builder whose unknown names become parameters of the target.
//
// A placeholder goes into the target's list as soon as it is made. When the
// part of the formula around it then fails, the placeholder is deleted while
// its pointer stays in the list; but a failure anywhere fails the whole
// formula, and the front function then deletes the target without reading
// its lists.
//
// A built-in call that fails has failed in its arguments, which would fail
// again under a parameter of the same name: such a call fails at once rather
// than being tried a second time. Trying it again would build every argument
// twice per level of nesting, and a formula like sin(sin(...('a')...)) would
// take time and memory exponential in its depth.
template <class Interface>
class TParametrizedFunctionFormulaBuilder : public TParametrizedKind<Interface>::CPlainBuilder
{
public:
    typedef typename TParametrizedKind<Interface>::CPlainBuilder CBase;
    typedef typename TParametrizedKind<Interface>::CNumberPlaceholder CNumberPlaceholder;
    typedef CFormulaNode CNode;

    template <class... Names>
    explicit TParametrizedFunctionFormulaBuilder(TParametrizedFunction<Interface>* target, Names... names)
        : CBase(names...), m_target(target)
    {
    }

    // "pi" and the variables, else a number parameter.
    Interface* BuildParameter(const CNode& node) override
    {
        if (Interface* known = CBase::BuildParameter(node))
            return known;
        const char* name = ParameterName(node);
        if (!IsUsableName(name) || m_target == nullptr)
            return nullptr;
        std::unique_ptr<CNumberPlaceholder> placeholder(new CNumberPlaceholder(0.0));
        m_target->AddNumberPlaceholder(name, placeholder.get());
        return placeholder.release();
    }

    // A built-in function, else a function parameter applied to the argument.
    Interface* BuildUnaryCall(const CNode& node) override
    {
        if (Interface* known = CBase::BuildUnaryCall(node))
            return known;
        const char* name = node.GetText();
        if (node.GetChildCount() != 1 || !IsUsableName(name) || m_target == nullptr ||
            IsBuiltInUnaryFormulaCall(name))
            return nullptr;
        std::unique_ptr<CFunctionProxy> proxy(new CFunctionProxy());
        m_target->AddFunctionPlaceholder(name, proxy.get());
        // The composition of the kind: proxy(argument).
        return this->BuildComposition(node, proxy.release());
    }

    // "min" and "max", else a binary-function parameter over the arguments.
    Interface* BuildBinaryCall(const CNode& node) override
    {
        if (Interface* known = CBase::BuildBinaryCall(node))
            return known;
        const char* name = node.GetText();
        if (node.GetChildCount() != 2 || !IsUsableName(name) || m_target == nullptr ||
            IsBuiltInBinaryFormulaCall(name))
            return nullptr;
        std::unique_ptr<CBinaryFunctionProxy> proxy(new CBinaryFunctionProxy());
        m_target->AddBinaryFunctionPlaceholder(name, proxy.get());
        return this->BuildOperation(node, proxy.release());
    }

private:
    TParametrizedFunction<Interface>* m_target;
};

class CParametrizedFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IFunction>
{
public:
    CParametrizedFunctionFormulaBuilder(TParametrizedFunction<IFunction>* target, const char* variableName)
        : TParametrizedFunctionFormulaBuilder<IFunction>(target, variableName)
    {
    }
};

class CParametrizedBinaryFunctionFormulaBuilder : public TParametrizedFunctionFormulaBuilder<IBinaryFunction>
{
public:
    CParametrizedBinaryFunctionFormulaBuilder(TParametrizedFunction<IBinaryFunction>* target, const char* xName,
                                              const char* yName)
        : TParametrizedFunctionFormulaBuilder<IBinaryFunction>(target, xName, yName)
    {
    }
};

namespace {

// Builds `formula` into a new parametrized function with `Builder`; null on
// any failure, the parametrized function and everything built for it deleted.
template <class Interface, class Builder, class... Names>
TIParametrizedFunction<Interface>* BuildParametrized(const char* formula, Names... names)
{
    try
    {
        std::unique_ptr<TParametrizedFunction<Interface>> result(new TParametrizedFunction<Interface>());
        Builder builder(result.get(), names...);
        Interface* function = builder.Build(formula);
        if (function == nullptr)
            return nullptr;
        result->SetFunction(function);
        return result.release();
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace

namespace Tavrel {
namespace Math {

TIParametrizedFunction<IConstant>* BuildParametrizedConstantFromFormula(const char* formula)
{
    return BuildParametrized<IConstant, TParametrizedFunctionFormulaBuilder<IConstant>>(formula);
}

TIParametrizedFunction<IFunction>* BuildParametrizedFunctionFromFormula(const char* formula,
                                                                         const char* variableName)
{
    return BuildParametrized<IFunction, CParametrizedFunctionFormulaBuilder>(formula, variableName);
}

TIParametrizedFunction<IBinaryFunction>* BuildParametrizedBinaryFunctionFromFormula(const char* formula,
                                                                                     const char* xName,
                                                                                     const char* yName)
{
    return BuildParametrized<IBinaryFunction, CParametrizedBinaryFunctionFormulaBuilder>(formula, xName, yName);
}

} // namespace Math
} // namespace Tavrel
