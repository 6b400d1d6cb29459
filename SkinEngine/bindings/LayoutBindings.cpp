/*
 * Publishes the geometry and alignment of a layout cell, and its options within the parent group,
 * as parameters the skin can read and write. Both functions run one CPublishSequence that stops at
 * the first failed registration, so the order of the calls decides what is still published after a
 * failure. Every property is a row describing type, range and texts plus a lambda that builds a
 * wrapper around a getter, and usually a setter, of the cell. The wrappers are given the address
 * of the caller's object, which therefore has to outlive their use.
 */
#include "SkinEngine/bindings/LayoutBindings.h"

#include "SkinEngine/bindings/PublishSequence.h"

#include <climits>

namespace Tavrel {
namespace AppEngine {

using Bindings::CPublishSequence;
using Bindings::SPropertyRow;
using Core::C2DPoint;
using Core::C2DSize;
using Core::C2DVector;
using DataModel::Objects::kParamTypeBoolean;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;
using Layout::CGroupLayoutCell;
using Layout::IGroupLayoutCell;
using Layout::ILayoutCell;
using Layout::ILayoutOptions;

namespace {

// A double represents INT_MAX, 2147483647 with a 32-bit int, exactly, so the upper bound loses
// nothing in the description.
const double kIntMax = INT_MAX;
// The position in the list is the alignment's number: 0 is left, 1 center, 2 right. Rows using
// these lists give the range 0 to 2, and a text added here would need a wider range there.
const char* const kHAligns = "left;center;right";
const char* const kVAligns = "top;center;bottom";

// Builds a row whose default is the value the wrapper reads at publication. The fixed default of
// 0.0 only counts if a caller clears currentDefault afterwards, as the offsets do.
SPropertyRow Current(const char* suffix, const char* name, DataModel::Objects::EParamType type, double minimum,
                     double maximum, Bindings::EValueTexts texts, const char* argument)
{
    return {suffix, name, type, minimum, maximum, true, 0.0, texts, argument};
}

// Whole pixels without an upper limit other than int's; only the lower bound differs between
// callers. The format "%.0f" shows 120 as "120", where the standard real text would show "120.00".
SPropertyRow Count(const char* suffix, const char* name, double minimum)
{
    return Current(suffix, name, kParamTypeInteger, minimum, kIntMax, Bindings::kNumberTexts, "%.0f");
}

// The getter may be declared in a base of the cell's interface.
template <class Get, class Set>
CCellSizeWrapper* SizeMember(ILayoutCell& cell, Get get, Set set, bool height, Core::IEventProvider* changed)
{
    // The wrapper receives accessors for the whole size and accessors for one component of it. The
    // height flag must select the same component for reading and writing, or a read height would
    // be written back as a width. A null event means the property does not follow changes made
    // elsewhere.
    return new CCellSizeWrapper(&cell, get, set, height ? &C2DSize::GetHeight : &C2DSize::GetWidth,
                                height ? &C2DSize::SetHeight : &C2DSize::SetWidth, nullptr, nullptr, changed, nullptr,
                                nullptr);
}

} // namespace

bool PublishLayoutCellProperties(ISkinModel& model, ISkinModelExposure* required, const char* id, ILayoutCell& cell,
                                 IGroupLayoutCell* group, CGroupLayoutCell* rowColumn, const SLayoutRanges& ranges)
{
    CPublishSequence sequence(model, required, id);
    // These rows come first, so a failed margin or inner alignment also keeps every later cell
    // property from being published.
    if (group != nullptr)
    {
        IGroupLayoutCell& g = *group;
        // The bounds come from the element's attributes, or are -100 and 100 by default. They
        // describe the parameter and do not limit it: a current margin of 150 is passed on as the
        // default next to a maximum of 100.
        sequence.Writable(Current("h_margin", "H Margin", kParamTypeInteger, ranges.minHMargin, ranges.maxHMargin,
                                  Bindings::kNumberTexts, "%.0f"),
                          [&] {
                              return new CGroupCellNumberWrapper(&g, &IGroupLayoutCell::GetHMargin,
                                                                 &IGroupLayoutCell::SetHMargin, nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr);
                          });
        sequence.Writable(Current("v_margin", "V Margin", kParamTypeInteger, ranges.minVMargin, ranges.maxVMargin,
                                  Bindings::kNumberTexts, "%.0f"),
                          [&] {
                              return new CGroupCellNumberWrapper(&g, &IGroupLayoutCell::GetVMargin,
                                                                 &IGroupLayoutCell::SetVMargin, nullptr, nullptr,
                                                                 nullptr, nullptr, nullptr);
                          });
        // Travels as a plain number; the list only supplies its text, so 1 reads "center".
        sequence.Writable(
            Current("internal_h_align", "Internal H-Align", kParamTypeInteger, 0, 2, Bindings::kListTexts, kHAligns),
            [&] {
                return new CGroupCellNumberWrapper(&g, &IGroupLayoutCell::GetInternalHAlign,
                                                   &IGroupLayoutCell::SetInternalHAlign, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
            });
        sequence.Writable(
            Current("internal_v_align", "Internal V-Align", kParamTypeInteger, 0, 2, Bindings::kListTexts, kVAligns),
            [&] {
                return new CGroupCellNumberWrapper(&g, &IGroupLayoutCell::GetInternalVAlign,
                                                   &IGroupLayoutCell::SetInternalVAlign, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr);
            });
    }

    // Only width and height are given the size event, and only the two positions the position
    // event. The other wrappers get none.
    Core::IEventProvider* sizeChanged = &cell.GetSizeChangedEventProvider();
    Core::IEventProvider* positionChanged = &cell.GetPositionChangedEventProvider();
    sequence.Writable(Current("display", "Display", kParamTypeBoolean, 0, 1, Bindings::kListTexts, "false;true"), [&] {
        return new CCellDisplayWrapper(&cell, &ILayoutCell::IsDisplayed, &ILayoutCell::SetDisplay, nullptr, nullptr,
                                       nullptr, nullptr, nullptr);
    });
    // Reads through GetSize but writes through SetFixedWidth, so a read after a write returns
    // whatever size the cell then reports, which need not be the number written.
    sequence.Writable(Count("width", "Width", 0), [&] {
        return SizeMember(cell, &ILayoutCell::GetSize, &ILayoutCell::SetFixedWidth, false, sizeChanged);
    });
    sequence.Writable(Count("height", "Height", 0), [&] {
        return SizeMember(cell, &ILayoutCell::GetSize, &ILayoutCell::SetFixedHeight, true, sizeChanged);
    });
    // The described minimum is -1 for the four limits, against 0 for width and height. Min width
    // and min height share GetMinSize and SetMinSize, each working on its own component.
    sequence.Writable(Count("min_width", "Min Width", -1), [&] {
        return SizeMember(cell, &ILayoutCell::GetMinSize, &ILayoutCell::SetMinSize, false, nullptr);
    });
    sequence.Writable(Count("min_height", "Min Height", -1), [&] {
        return SizeMember(cell, &ILayoutCell::GetMinSize, &ILayoutCell::SetMinSize, true, nullptr);
    });
    sequence.Writable(Count("max_width", "Max Width", -1), [&] {
        return SizeMember(cell, &ILayoutCell::GetMaxSize, &ILayoutCell::SetMaxSize, false, nullptr);
    });
    sequence.Writable(Count("max_height", "Max Height", -1), [&] {
        return SizeMember(cell, &ILayoutCell::GetMaxSize, &ILayoutCell::SetMaxSize, true, nullptr);
    });
    // Registered through Const, with a wrapper that has no setter: a skin can follow the position
    // but has to move the cell by other properties, such as the offsets.
    for (const bool vertical : {false, true})
        sequence.Const(Count(vertical ? "v_position" : "h_position", vertical ? "V Position" : "H Position", 0), [&] {
            return new CCellPositionWrapper(&cell, &ILayoutCell::GetPosition,
                                            vertical ? &C2DPoint::GetY : &C2DPoint::GetX, positionChanged, nullptr,
                                            nullptr);
        });
    for (const bool vertical : {false, true})
    {
        SPropertyRow row =
            Count(vertical ? "v_offset" : "h_offset", vertical ? "Vertical Offset" : "Horizontal Offset", 0);
        // Makes the default 0 instead of the current offset: a cell already shifted by 12 is
        // published with default 0, whereas a width of 120 gets default 120. This must precede
        // Writable, which reads the row immediately.
        row.currentDefault = false;
        sequence.Writable(row, [&] {
            return new CCellOffsetWrapper(&cell, &ILayoutCell::GetOffset, &ILayoutCell::SetOffset,
                                          vertical ? &C2DVector::GetDy : &C2DVector::GetDx,
                                          vertical ? &C2DVector::SetDy : &C2DVector::SetDx, nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
        });
    }

    // Reached only if all earlier registrations succeeded; otherwise the sequence skips these rows
    // as well.
    if (rowColumn != nullptr)
    {
        CGroupLayoutCell& r = *rowColumn;
        // The texts follow the type's number: 0 horizontal, 1 vertical, 2 stack.
        sequence.Writable(Current("layout_type", "Layout", kParamTypeInteger, 0, 2, Bindings::kListTexts,
                                  "horizontal;vertical;stack"),
                          [&] {
                              return new CGroupLayoutNumberWrapper(&r, &CGroupLayoutCell::GetLayoutType,
                                                                   &CGroupLayoutCell::SetLayoutType, nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr);
                          });
        sequence.Writable(Current("spacing", "Spacing", kParamTypeInteger, ranges.minSpacing, ranges.maxSpacing,
                                  Bindings::kNumberTexts, "%.0f"),
                          [&] {
                              return new CGroupLayoutNumberWrapper(&r, &CGroupLayoutCell::GetSpacing,
                                                                   &CGroupLayoutCell::SetSpacing, nullptr, nullptr,
                                                                   nullptr, nullptr, nullptr);
                          });
        sequence.Writable(Current("reflow", "Reflow", kParamTypeBoolean, 0, 1, Bindings::kListTexts, "Off;On"), [&] {
            return new CGroupLayoutFlagWrapper(&r, &CGroupLayoutCell::GetReflow, &CGroupLayoutCell::SetReflow, nullptr,
                                               nullptr, nullptr, nullptr, nullptr);
        });
    }
    // Also true when nothing was registered because the element has no id or the skin requires
    // none of the properties; only a failed registration gives false.
    return sequence.GetResult();
}

bool PublishLayoutOptions(ISkinModel& model, ISkinModelExposure* required, const char* id, ILayoutOptions& options)
{
    // A sequence of its own, so an earlier failure in PublishLayoutCellProperties does not carry
    // over to these options.
    CPublishSequence sequence(model, required, id);
    // One flag chooses suffix, name, texts, getter and setter together, h_align before v_align.
    for (const bool vertical : {false, true})
        sequence.Writable(Current(vertical ? "v_align" : "h_align", vertical ? "V Align" : "H Align", kParamTypeInteger,
                                  0, 2, Bindings::kListTexts, vertical ? kVAligns : kHAligns),
                          [&] {
                              return new CLayoutOptionsAlignWrapper(
                                  &options, vertical ? &ILayoutOptions::GetVAlign : &ILayoutOptions::GetHAlign,
                                  vertical ? &ILayoutOptions::SetVAlign : &ILayoutOptions::SetHAlign, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
                          });
    // The only real-valued property here. "%.0f" rounds just the text: a flex of 1.25 reads "1"
    // while the value keeps its fraction.
    sequence.Writable(Current("flex", "Flex", kParamTypeReal, 0, 100, Bindings::kNumberTexts, "%.0f"), [&] {
        return new CLayoutOptionsFlexWrapper(&options, &ILayoutOptions::GetFlex, &ILayoutOptions::SetFlex, nullptr,
                                             nullptr, nullptr, nullptr, nullptr);
    });
    return sequence.GetResult();
}

} // namespace AppEngine
} // namespace Tavrel
