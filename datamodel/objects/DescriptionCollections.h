/*
 * Derives a family of list types from each pair of description class and read interface through
 * one template of typedefs, then gives the results flat names. Both kinds of collection are built
 * on the same read-only vector interface, while only the dynamic one is tied to a vector type. The
 * extern declarations at the end keep including files from instantiating the templates again and
 * rely on one source file to define them.
 */
#pragma once

// Lists of descriptions: the vectors in which filters keep the descriptions
// of their inputs and outputs, and the collections that hand them out as
// read-only vectors of the description interfaces.
//
// Per description class: a vector that drops its content when it grows
// (NCVector), one that keeps it by assigning element by element (Vector; each
// assignment is the description's own copy operation and notifies once), and
// a collection over the second presenting it as IConstVector of the read
// interface. Curve and parameter descriptions also have a fixed collection
// of owned, separately allocated items.

#include "datamodel/objects/CurveInfo.h"
#include "datamodel/objects/CustomPropertyInfo.h"
#include "datamodel/objects/ParamInfo.h"
#include "datamodel/objects/StringInfo.h"
#include "datamodel/objects/SurfaceInfo.h"
#include "foundation/containers/Collections.h"
#include "foundation/containers/Containers.h"
#include "foundation/core/DynamicVector.h"

namespace Tavrel {
namespace DataModel {
namespace Objects {

// Holds typedefs only and is never needed as an object. The explicit instantiations spell out
// their template arguments separately, so a change here, such as another growth strategy, has to
// be repeated there; otherwise the aliases name types that each including file instantiates for
// itself.
template <class Item, class Interface>
struct TDescriptionLists
{
    // Growing loses the elements, so set the final size first and fill in the descriptions
    // afterwards.
    typedef Core::TNCDynamicVector<Item, Core::CStepGrowthStrategy> NCVector;
    // Growing assigns the old descriptions to new elements, so do not hold pointers or references
    // to elements across a change of size. Listeners need the same care: the copy operation of a
    // function description, for example, copies its texts, axes and default function but not its
    // listeners.
    typedef Core::TDynamicVector<Item, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier> Vector;
    typedef Containers::IConstVector<Interface> ConstVectorInterface;
    // Built over Vector rather than NCVector, so that items already in the collection survive when
    // it grows.
    typedef CoreUtilities::TDynamicCollection<Item, Interface, ConstVectorInterface, Vector> Collection;
    // Takes no vector type, because its items are allocated one by one. The typedef exists for
    // every description class, but naming it instantiates nothing; the template is compiled only
    // where the type is really used.
    typedef CoreUtilities::TCollection<Item, Interface, ConstVectorInterface> OwnedCollection;
};

// Each line pairs a concrete class with its own read interface. The pair decides what the lists
// store and what readers of the collections see.
typedef TDescriptionLists<CParamInfo, IConstParamInfo> ParamInfoLists;
typedef TDescriptionLists<CStringInfo, IConstStringInfo> StringInfoLists;
typedef TDescriptionLists<CCurveInfo, IConstCurveInfo> CurveInfoLists;
typedef TDescriptionLists<CSurfaceInfo, IConstSurfaceInfo> SurfaceInfoLists;
typedef TDescriptionLists<CCustomPropertyInfo, IConstCustomPropertyInfo> CustomPropertyInfoLists;

// These aliases are the very types inside the lists struct, not new ones, so either spelling
// matches the instantiations declared below.
typedef ParamInfoLists::NCVector CParamInfoNCVector;
typedef ParamInfoLists::Vector CParamInfoVector;
typedef ParamInfoLists::Collection CParamInfoCollection;
typedef ParamInfoLists::OwnedCollection CParamInfoOwnedCollection;
typedef ParamInfoLists::ConstVectorInterface IConstParamInfoVector;

// Strings, surfaces and custom properties get four aliases instead of five, as no owned collection
// is instantiated for them.
typedef StringInfoLists::NCVector CStringInfoNCVector;
typedef StringInfoLists::Vector CStringInfoVector;
typedef StringInfoLists::Collection CStringInfoCollection;
typedef StringInfoLists::ConstVectorInterface IConstStringInfoVector;

typedef CurveInfoLists::NCVector CCurveInfoNCVector;
typedef CurveInfoLists::Vector CCurveInfoVector;
typedef CurveInfoLists::Collection CCurveInfoCollection;
typedef CurveInfoLists::OwnedCollection CCurveInfoOwnedCollection;
typedef CurveInfoLists::ConstVectorInterface IConstCurveInfoVector;

typedef SurfaceInfoLists::NCVector CSurfaceInfoNCVector;
typedef SurfaceInfoLists::Vector CSurfaceInfoVector;
typedef SurfaceInfoLists::Collection CSurfaceInfoCollection;
typedef SurfaceInfoLists::ConstVectorInterface IConstSurfaceInfoVector;

typedef CustomPropertyInfoLists::NCVector CCustomPropertyInfoNCVector;
typedef CustomPropertyInfoLists::Vector CCustomPropertyInfoVector;
typedef CustomPropertyInfoLists::Collection CCustomPropertyInfoCollection;
typedef CustomPropertyInfoLists::ConstVectorInterface IConstCustomPropertyInfoVector;

} // namespace Objects
} // namespace DataModel

// Built once in the data-model library.
namespace Core {
// Suppresses implicit instantiation in including files, which saves compile time and duplicate
// code. Each declaration needs a definition with identical arguments in exactly one source file.
extern template class TNCDynamicVector<DataModel::Objects::CParamInfo, CStepGrowthStrategy>;
extern template class TDynamicVector<DataModel::Objects::CParamInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
extern template class TNCDynamicVector<DataModel::Objects::CStringInfo, CStepGrowthStrategy>;
extern template class TDynamicVector<DataModel::Objects::CStringInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
extern template class TNCDynamicVector<DataModel::Objects::CCurveInfo, CStepGrowthStrategy>;
extern template class TDynamicVector<DataModel::Objects::CCurveInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
extern template class TNCDynamicVector<DataModel::Objects::CSurfaceInfo, CStepGrowthStrategy>;
extern template class TDynamicVector<DataModel::Objects::CSurfaceInfo, CStepGrowthStrategy, TEqualOperatorCopier>;
extern template class TNCDynamicVector<DataModel::Objects::CCustomPropertyInfo, CStepGrowthStrategy>;
extern template class TDynamicVector<DataModel::Objects::CCustomPropertyInfo, CStepGrowthStrategy,
                                     TEqualOperatorCopier>;
} // namespace Core

namespace CoreUtilities {
// The block reopens the namespace of the collection templates because an explicit instantiation
// that names its template without qualification must stand in that template's namespace.
extern template class TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                         DataModel::Objects::IConstParamInfoVector,
                                         DataModel::Objects::CParamInfoVector>;
extern template class TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo,
                                         DataModel::Objects::IConstStringInfoVector,
                                         DataModel::Objects::CStringInfoVector>;
extern template class TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo,
                                         DataModel::Objects::IConstCurveInfoVector,
                                         DataModel::Objects::CCurveInfoVector>;
extern template class TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo,
                                         DataModel::Objects::IConstSurfaceInfoVector,
                                         DataModel::Objects::CSurfaceInfoVector>;
extern template class TDynamicCollection<DataModel::Objects::CCustomPropertyInfo,
                                         DataModel::Objects::IConstCustomPropertyInfo,
                                         DataModel::Objects::IConstCustomPropertyInfoVector,
                                         DataModel::Objects::CCustomPropertyInfoVector>;
// Three arguments instead of four: there is no underlying vector to name.
extern template class TCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo,
                                  DataModel::Objects::IConstCurveInfoVector>;
extern template class TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                  DataModel::Objects::IConstParamInfoVector>;
} // namespace CoreUtilities
} // namespace Tavrel
