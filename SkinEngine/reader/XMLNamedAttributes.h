#pragma once

// The attribute set the skin reader builds for each element it reads: a
// named-attributes set that also takes the XML library's 16-bit texts, which
// it stores as UTF-8.

#include "foundation/containers/NamedAttributes.h"

#include <xercesc/util/TransService.hpp>

namespace Tavrel {
namespace AppEngine {

class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
    // The transcoder is not owned and may be null.
    explicit CXMLNamedAttributes(xercesc::XMLTranscoder* transcoder = nullptr) : m_transcoder(transcoder) {}

    // Inserts the pair or replaces the value of the name.
    virtual void SetXMLValue(const XMLCh* name, const XMLCh* value);

private:
    xercesc::XMLTranscoder* m_transcoder;
};

} // namespace AppEngine
} // namespace Tavrel
