/*
 * Gives two read-only adapters their function at construction and frees it at destruction if they
 * own it, one for curves and one for surfaces. A null argument becomes an owned constant 0.0, so
 * GetValue() can dereference without a check.
 */
#include "SkinEngine/model/FormulaObjects.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

CFunctionToCaptureCurveAdapter::CFunctionToCaptureCurveAdapter(const Math::IFunction* function, bool owned)
    : m_function(function), m_owned(owned)
{
    if (m_function == nullptr)
    {
        m_function = new Math::CConstantFunction(0.0);
        m_owned = true;
    }
}

CFunctionToCaptureCurveAdapter::~CFunctionToCaptureCurveAdapter()
{
    // With the flag false the pointer may already dangle here: TParametrizedCaptureObject frees
    // its function before this destructor runs.
    if (m_owned)
        delete m_function;
}

CBinaryFunctionToCaptureSurfaceAdapter::CBinaryFunctionToCaptureSurfaceAdapter(const Math::IBinaryFunction* function,
                                                                               bool owned)
    : m_function(function), m_owned(owned)
{
    if (m_function == nullptr)
    {
        m_function = new Math::CConstantBinaryFunction(0.0);
        m_owned = true;
    }
}

CBinaryFunctionToCaptureSurfaceAdapter::~CBinaryFunctionToCaptureSurfaceAdapter()
{
    if (m_owned)
        delete m_function;
}

} // namespace Objects
} // namespace DataModel
} // namespace Tavrel
