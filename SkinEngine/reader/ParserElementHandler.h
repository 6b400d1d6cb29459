#pragma once

// The two element callbacks of the skin reader. The reader calls them for
// every element of a document, and recorded content (template bodies, REPEAT
// bodies, collection content) is replayed through them, so an element played
// from a recording goes through the same dispatch as one read from a file.

#include "foundation/containers/NamedAttributes.h"

namespace Tavrel {
namespace AppEngine {

class IParserElementHandler
{
public:
    // The element's attributes are writable: the dispatch writes expanded
    // values and definition defaults into them. True for success.
    virtual bool OnElementStart(const char* name, Containers::INamedAttributes& attributes) = 0;
    virtual bool OnElementEnd(const char* name) = 0;
    virtual ~IParserElementHandler() = default;
};

} // namespace AppEngine
} // namespace Tavrel
