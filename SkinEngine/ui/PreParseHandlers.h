#pragma once

// The UI half of the pre-parse pass: which attributes of which UI element
// name model objects. Every id named here reaches the required-id set, so
// that the host publishes the object and the model builds it; an attribute
// missing from this table makes the later binding fail as an unknown id.

#include "SkinEngine/reader/SkinParser.h"
#include "foundation/containers/NamedAttributes.h"

namespace Tavrel {
namespace AppEngine {

class CSkinUIElementsHandler;

// The pre-parse handlers of the UI elements, registered by the UI elements
// handler beside the model's and the custom widgets' own. A sub-skin whose
// document is given adds what its own document requires; a 3-D view with a
// persistent viewpoint requires the ids of its camera.
class CSkinUIPreParseHandlers
{
public:
    typedef Containers::IConstNamedAttributes Attributes;

    explicit CSkinUIPreParseHandlers(CSkinUIElementsHandler& handler) : m_handler(handler) {}
    CSkinUIPreParseHandlers(const CSkinUIPreParseHandlers&) = delete;
    CSkinUIPreParseHandlers& operator=(const CSkinUIPreParseHandlers&) = delete;

    void RegisterPreParseHandlers();

private:
    void AddStart(const char* name, bool (CSkinUIPreParseHandlers::*start)(const Attributes&));
    bool PreParseSubSkin(const Attributes& attributes);
    bool PreParseWindow(const Attributes& attributes);
    bool PreParseViewpoint(const Attributes& attributes);

    CSkinUIElementsHandler& m_handler;
};

} // namespace AppEngine
} // namespace Tavrel
