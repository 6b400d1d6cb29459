// What many elements make from their attributes: the mouse cursor, an image
// with its colour and mouse masks (found by file-name conventions, through
// the process's picture cache), and the layout cell that places a widget.

#include "SkinEngine/bindings/WidgetBindings.h"
#include "SkinEngine/ui/ElementAttributes.h"
#include "SkinEngine/ui/SkinUIElementsHandler.h"
#include "foundation/system/RegularFile.h"
#include "gui/macos/ResourcesManager.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace Tavrel {
namespace AppEngine {

using Containers::CNamedAttributesUtilities;
using namespace ElementAttributes;

namespace {

// Pairs a name that may follow "system::" in a cursor attribute with the number given to
// GUI::CreateSystemCursor. CreateCursor takes the first match, so a name entered twice would only
// ever yield its first number.
struct SSystemCursor
{
    const char* name;
    int id;
};

// Compared exactly, in this order.
const SSystemCursor kSystemCursors[] = {
    {"normal", 0},         {"hand", 1},           {"cross", 2}, {"size", 5},     {"size_h", 6},
    {"size_v", 7},         {"size_up_left", 8},   {"size_up_right", 9}, {"wait", 3}, {"no", 10},
    {"Ibeam", 12},         {"working", 11},       {"up", 4},    {"open_hand", 13},
};

struct CPathDeleter
{
    // The parser's paths are char arrays, so they need delete[]; the default deleter of
    // unique_ptr<char> would use plain delete, which is undefined for an array.
    void operator()(char* path) const { delete[] path; }
};
typedef std::unique_ptr<char, CPathDeleter> CPath;

// Lets a suffix be written in place at the call. The order of the parts is kept: {"_mouse",
// "_mask"} gives a list of two with "_mouse" first.
CSkinParser::CNameParts MakeParts(std::initializer_list<const char*> parts)
{
    CSkinParser::CNameParts list;
    for (const char* part : parts)
        list.Append() = part;
    return list;
}

// True when the file at `path` is there but is no regular file (a device,
// a pipe, a folder), which the picture loaders refuse without a word.
bool IsNotRegularFile(const char* path)
{
    // Starts as unreadable, so that the function answers true only when the call has plainly
    // reported kNotRegular.
    System::ERegularFileRead opened = System::ERegularFileRead::kUnreadable;
    const int descriptor = System::OpenRegularFile(path, opened);
    // The file is opened just to learn its kind. A descriptor of 0 or more must be closed again or
    // it would leak; a negative one means nothing was opened.
    if (descriptor >= 0)
        ::close(descriptor);
    return opened == System::ERegularFileRead::kNotRegular;
}

} // namespace

// Null tells the caller to keep the default cursor. A missing or empty attribute gives null
// without a message, while an unknown system name or a file that does not load gives null with a
// warning.
GUI::ICursor* CSkinUIElementsHandler::CreateCursor(const Attributes& attributes)
{
    const CPath path(m_parser->GetPathAttribute(attributes, "cursor", "", nullptr));
    if (path == nullptr || *path == 0)
        return nullptr;
    static const char kSystem[] = "system::";
    // The marker is looked for anywhere in the path, not just at its start, and what stands before
    // it is ignored: "skins/system::hand" still selects "hand". Once the marker is found the path
    // is no longer tried as a file, even if the name is unknown.
    if (const char* system = std::strstr(path.get(), kSystem))
    {
        // sizeof counts the closing zero as well, so 9 - 1 = 8 characters are skipped and `name`
        // points right behind the marker.
        const char* name = system + sizeof(kSystem) - 1;
        for (const SSystemCursor& cursor : kSystemCursors)
        {
            if (std::strcmp(name, cursor.name) == 0)
                return GUI::CreateSystemCursor(cursor.id);
        }
        Log(Core::IMessageLog::kWarning,
            (std::string("'") + name + "': unknown system cursor. Using default cursor instead.").c_str());
        return nullptr;
    }
    GUI::ICursor* cursor = m_resources->GetCursor(path.get());
    if (cursor == nullptr)
        Log(Core::IMessageLog::kWarning,
            (std::string("'") + path.get() + "': could not load cursor. Using default cursor instead.").c_str());
    return cursor;
}

// Returns whether the loaded picture is transparent, which decides how the caller has to draw it.
// Both bitmaps pass to the caller, who deletes them. Either may come back null, and a mouse mask
// can arrive even when the picture did not load.
bool CSkinUIElementsHandler::LoadMaskedImage(const Attributes& attributes, const std::vector<const char*>& nameParts,
                                             Graphics::ISharedBitmap** image, Graphics::ISharedBitmap** mouseMask)
{
    // "ignore_mask_files" switches off both lookups, the other two attributes one each. Ignoring
    // the mouse mask file does not mean having no mouse mask: a transparent picture then gets one
    // from its own alpha further down.
    const bool ignoreAll = Is(attributes, "ignore_mask_files", "true");
    const bool ignoreColourMask = ignoreAll || Is(attributes, "ignore_mask_file", "true");
    const bool ignoreMouseMask = ignoreAll || Is(attributes, "ignore_mouse_mask_file", "true");
    CSkinParser::CNameParts parts;
    for (const char* part : nameParts)
        parts.Append() = part;

    const CPath imagePath(m_parser->FindPathAttributeVariant(attributes, parts));
    // The mask is searched for with the same name parts as the picture plus "_mask". A null path,
    // whether ignored or not found, makes the cache load the picture alone.
    const CPath maskPath(ignoreColourMask ? nullptr
                                          : m_parser->FindPathAttributeVariantWithSuffix(attributes, parts,
                                                                                         MakeParts({"_mask"})));
    Graphics::CGraphicResourcesManager& cache = m_resources->graphicResources;
    bool transparent = false;
    Graphics::ISharedBitmap* loaded = maskPath != nullptr
                                          ? cache.GetMaskedBitmap(imagePath.get(), maskPath.get(), &transparent)
                                          : cache.GetBitmap(imagePath.get(), &transparent);
    if (loaded == nullptr)
    {
        // Without a picture there is no alpha to take a mouse mask from, so the flag is cleared
        // whatever the cache left in it.
        transparent = false;
        // Asked only after a failed load, and only to explain it, so pictures that load are not
        // opened a second time. A null or empty path stays silent, since an element may simply
        // name no picture.
        if (imagePath != nullptr && *imagePath != 0 && IsNotRegularFile(imagePath.get()))
            Log(Core::IMessageLog::kWarning,
                (std::string("'") + imagePath.get() + "': not a regular file. No picture loaded.").c_str());
    }
    const CPath mousePath(ignoreMouseMask ? nullptr
                                          : m_parser->FindPathAttributeVariantWithSuffix(
                                                attributes, parts, MakeParts({"_mouse", "_mask"})));
    Graphics::ISharedBitmap* mouse = nullptr;
    // A mouse mask file wins over the alpha of the picture. An opaque picture without such a file
    // gets no mask, and `mouse` stays null.
    if (transparent && mousePath == nullptr)
        mouse = cache.GetAlphaMask(imagePath.get());
    else if (mousePath != nullptr)
        mouse = cache.GetMaskBitmap(mousePath.get());

    // A caller may pass null for a result it does not want. The bitmap is then deleted here, as
    // nobody else would hold it; deleting null does nothing.
    if (image != nullptr)
        *image = loaded;
    else
        delete loaded;
    if (mouseMask != nullptr)
        *mouseMask = mouse;
    else
        delete mouse;
    return transparent;
}

// Shared by both kinds of widget, which differ only in the cell class. Null means that a step
// failed, not that no cell exists, so the caller must not place the widget again or delete the
// cell.
template <class Cell, class Widget>
Cell* CSkinUIElementsHandler::CreateCellFor(Widget* widget, const Attributes& attributes, const Core::C2DSize& size,
                                            bool fitWidth, bool fitHeight, bool applySize)
{
    // The general margin is the fallback for each direction: margin 4 with h_margin 10 gives 10 at
    // the sides and 4 above and below.
    const int margin = CNamedAttributesUtilities::GetInt(attributes, "margin", 0);
    const int hMargin = CNamedAttributesUtilities::GetInt(attributes, "h_margin", margin);
    const int vMargin = CNamedAttributesUtilities::GetInt(attributes, "v_margin", margin);
    const int spacing = CNamedAttributesUtilities::GetInt(attributes, "spacing", 0);
    Cell* cell = new Cell(widget, hMargin, vMargin, spacing, ReadLayoutType(attributes));
    cell->SetFitWidth(fitWidth);
    cell->SetFitHeight(fitHeight);
    bool success = true;
    // An explicit size matters only if at least one side does not follow the content. A side that
    // does is checked as 0 below, so its value cannot cause an error.
    if (!(fitWidth && fitHeight) && applySize)
    {
        // A side beyond the limit is refused; the widget takes the limit, so
        // that nothing of that size is made while the skin is read on.
        const Core::C2DSize given(fitWidth ? 0 : size.width, fitHeight ? 0 : size.height);
        std::string error;
        Core::C2DSize explicitSize = size;
        if (!FitsSkinSides(given, m_parser->GetCurrentElementName(), error))
        {
            Log(Core::IMessageLog::kError, error.c_str());
            // Each side is cut on its own: a width 50 over the limit with a height of 20 becomes
            // the limit by 20. The error is remembered, but the cell is still filled in and
            // placed.
            explicitSize = Core::C2DSize(std::min(size.width, kMaxSkinSide), std::min(size.height, kMaxSkinSide));
            success = false;
        }
        cell->SetExplicitSize(explicitSize);
    }
    // The call stands left of && so that it runs even after an earlier failure. With the operands
    // swapped, a size error would leave the cell without its attributes and outside the layout.
    success = ReadGroupCellAttributes(*cell, attributes) && success;
    success = PushLayoutCell(cell, attributes) && success;
    const char* id = attributes.GetValue("id");
    // Only a cell that passed every step before is published under its id, so bindings do not
    // reach one whose element fails.
    if (success && IsGiven(id))
        success = PublishCellVisible(Model(), RequiredIds(), id, *cell);
    // A failed cell stays where it was put; the element fails.
    return success ? cell : nullptr;
}

// The template body is in this source file, so code elsewhere gets its cells through this method
// and its light-widget twin below.
GUI::CWidgetLayoutCell* CSkinUIElementsHandler::CreateWidgetLayoutCell(GUI::IWidget* widget,
                                                                       const Attributes& attributes,
                                                                       const Core::C2DSize& size, bool fitWidth,
                                                                       bool fitHeight, bool applySize)
{
    return CreateCellFor<GUI::CWidgetLayoutCell>(widget, attributes, size, fitWidth, fitHeight, applySize);
}

GUI::CLightWidgetLayoutCell* CSkinUIElementsHandler::CreateLightWidgetLayoutCell(GUI::ILightWidget* widget,
                                                                                 const Attributes& attributes,
                                                                                 const Core::C2DSize& size,
                                                                                 bool fitWidth, bool fitHeight,
                                                                                 bool applySize)
{
    return CreateCellFor<GUI::CLightWidgetLayoutCell>(widget, attributes, size, fitWidth, fitHeight, applySize);
}

} // namespace AppEngine
} // namespace Tavrel
