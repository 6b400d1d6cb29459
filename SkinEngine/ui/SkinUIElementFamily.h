#pragma once

// One family of UI elements of a skin document (the parameter controls, the
// menus, the 3-D elements, ...): the start and end handlers of its elements
// and the state they share while the document is read. The UI elements
// handler owns one of each, registers them in a fixed order and tells them
// when the element context is cleared, captured or the skin ends; what all
// families use (the element context, placement, shared attributes and
// bindings) stays the handler's.

#include "SkinEngine/reader/SkinParser.h"
#include "foundation/containers/NamedAttributes.h"
#include "foundation/core/Command.h"

#include <cstddef>

namespace Tavrel {
namespace AppEngine {

class CSkinUIElementsHandler;

class CSkinUIElementFamily
{
public:
    typedef Containers::IConstNamedAttributes Attributes;

    explicit CSkinUIElementFamily(CSkinUIElementsHandler& handler) : m_handler(handler) {}
    CSkinUIElementFamily(const CSkinUIElementFamily&) = delete;
    CSkinUIElementFamily& operator=(const CSkinUIElementFamily&) = delete;
    virtual ~CSkinUIElementFamily() = default;

    // Adds the handlers of the family's elements to the skin reader.
    virtual void RegisterElementHandlers() = 0;
    // Forgets what open elements of the family left behind.
    virtual void ClearElementContext() {}
    // After the open and post-open commands at the end of the skin.
    virtual void OnSkinEnd() {}

protected:
    template <class Family>
    using TStart = bool (Family::*)(const Attributes&);
    template <class Family>
    using TEnd = bool (Family::*)();

    // An element whose end is the handler's widget end (it placed a widget
    // or pushed an empty widget scope).
    template <class Family>
    struct TWidgetElement
    {
        const char* name;
        TStart<Family> start;
    };

    template <class Family>
    void AddStart(const char* name, TStart<Family> start)
    {
        Parser().AddElementStartHandler(
            name, new Core::TArgReturnCommand<Family, bool, const Attributes&>(static_cast<Family*>(this), start));
    }
    template <class Family>
    void AddEnd(const char* name, TEnd<Family> end)
    {
        Parser().AddElementEndHandler(name, new Core::TReturnCommand<Family, bool>(static_cast<Family*>(this), end));
    }
    template <class Family, std::size_t N>
    void AddWidgetElements(const TWidgetElement<Family> (&elements)[N])
    {
        for (const TWidgetElement<Family>& element : elements)
        {
            AddStart(element.name, element.start);
            AddWidgetEnd(element.name);
        }
    }
    void AddWidgetEnd(const char* name);
    CSkinParser& Parser();

    CSkinUIElementsHandler& m_handler;
};

} // namespace AppEngine
} // namespace Tavrel
