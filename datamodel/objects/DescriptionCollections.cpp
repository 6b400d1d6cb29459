/*
 * Holds the single compiled copy of the vector and collection templates for the five description
 * classes, which other translation units link against. The header declares the same instantiations
 * extern, so the two lists must agree argument by argument: an entry declared there but absent
 * here can leave users of that type with unresolved symbols.
 */
#include "datamodel/objects/DescriptionCollections.h"

// The list instances of the description classes, built once here.

namespace Tavrel {

namespace Core {
// An explicit instantiation compiles every ordinary member of the template, used or not. A
// description class must therefore support whatever these vectors do with their items, including
// the assignment that the copier performs.
template class TNCDynamicVector<DataModel::Objects::CParamInfo, CStepGrowthStrategy>;
template class TDynamicVector<DataModel::Objects::CParamInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
template class TNCDynamicVector<DataModel::Objects::CStringInfo, CStepGrowthStrategy>;
template class TDynamicVector<DataModel::Objects::CStringInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
template class TNCDynamicVector<DataModel::Objects::CCurveInfo, CStepGrowthStrategy>;
template class TDynamicVector<DataModel::Objects::CCurveInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
template class TNCDynamicVector<DataModel::Objects::CSurfaceInfo, CStepGrowthStrategy>;
template class TDynamicVector<DataModel::Objects::CSurfaceInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
template class TNCDynamicVector<DataModel::Objects::CCustomPropertyInfo, CStepGrowthStrategy>;
template class TDynamicVector<DataModel::Objects::CCustomPropertyInfo, CStepGrowthStrategy,
                              TEqualOperatorCopier>;
} // namespace Core

namespace CoreUtilities {
// The last argument is the content-keeping vector instantiated above, named through its alias from
// the header; both spellings are the same type.
template class TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                  DataModel::Objects::IConstParamInfoVector,
                                  DataModel::Objects::CParamInfoVector>;
template class TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo,
                                  DataModel::Objects::IConstStringInfoVector,
                                  DataModel::Objects::CStringInfoVector>;
template class TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo,
                                  DataModel::Objects::IConstCurveInfoVector,
                                  DataModel::Objects::CCurveInfoVector>;
template class TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo,
                                  DataModel::Objects::IConstSurfaceInfoVector,
                                  DataModel::Objects::CSurfaceInfoVector>;
template class TDynamicCollection<DataModel::Objects::CCustomPropertyInfo,
                                  DataModel::Objects::IConstCustomPropertyInfo,
                                  DataModel::Objects::IConstCustomPropertyInfoVector,
                                  DataModel::Objects::CCustomPropertyInfoVector>;
// Only curves and parameters have an owned collection. Giving one to another description class
// takes an alias and an extern declaration in the header as well as a definition here.
template class TCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo,
                           DataModel::Objects::IConstCurveInfoVector>;
template class TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                           DataModel::Objects::IConstParamInfoVector>;
} // namespace CoreUtilities
} // namespace Tavrel
