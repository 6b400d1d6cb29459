#pragma once

// Element tests over a model: elements read after a MODEL part and
// linked, the widget an element placed, the cell it got, and the
// descriptions its controls and viewers follow.

#include "SkinEngine/reader/tests/support/PublishedObjects.h"
#include "SkinEngine/ui/tests/support/ElementsRig.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace Tavrel {
namespace AppEngine {
namespace Testing {

class CBoundElementsTest : public CElementsTest
{
protected:
    // Requires the ids, reads the model part and the elements inside a
    // COLUMN, runs the link pass; answers the widget placed last.
    template <class Widget>
    Widget* Build(const std::string& model, const std::string& elements, std::initializer_list<const char*> ids)
    {
        for (const char* id : ids)
            Require(id);
        EXPECT_TRUE(builder->Parse(("<COLUMN>" + model + elements + "</COLUMN>").c_str()));
        EXPECT_TRUE(Handler().OnSkinEnd());
        return dynamic_cast<Widget*>(Handler().GetLastClosedHost().lightWidget);
    }
    // Reads the text; answers the widget placed last.
    template <class Widget>
    Widget* Place(const std::string& text)
    {
        EXPECT_TRUE(builder->Parse(text.c_str()));
        return dynamic_cast<Widget*>(Handler().GetLastClosedHost().lightWidget);
    }
    // The cell of the one child of the top-level group cell read last.
    Layout::CGroupLayoutCell* PlacedCell()
    {
        auto* group = dynamic_cast<Layout::CGroupLayoutCell*>(Handler().GetTopLevelCells().back());
        EXPECT_NE(nullptr, group);
        if (group == nullptr || group->GetEntries().size() != 1u)
            return nullptr;
        return dynamic_cast<Layout::CGroupLayoutCell*>(group->GetEntries().front().cell);
    }

    static const DataModel::Objects::IConstParamInfo* InfoOf(const DataModel::IConstCaptureParam* param)
    {
        return param != nullptr ? &param->GetInfo() : nullptr;
    }
    const DataModel::Objects::IConstParamInfo* ModelInfo(const char* id)
    {
        CParamFaces::Const* param = ModelTests::FindParam(Model(), id);
        return param != nullptr ? &param->GetInfo() : nullptr;
    }
    const DataModel::Objects::IConstParamInfo* Placeholder() { return &Model().GetMissingParam().GetInfo(); }
};

} // namespace Testing
} // namespace AppEngine
} // namespace Tavrel
