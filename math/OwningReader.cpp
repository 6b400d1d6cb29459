/*
 * Instantiates the member reader for three function interfaces, so all its methods are compiled
 * here.
 */
#include "math/OwningReader.h"

namespace Tavrel {
namespace Serialization {

template class TOwnershipWithCloneTypeDeSerializer<Math::IConstant>;
template class TOwnershipWithCloneTypeDeSerializer<Math::IFunction>;
template class TOwnershipWithCloneTypeDeSerializer<Math::IBinaryFunction>;

} // namespace Serialization
} // namespace Tavrel
