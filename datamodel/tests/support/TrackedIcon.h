#pragma once

// An icon for action descriptions that draws nothing and counts its own
// deletion (when given a counter).

#include "foundation/core/GraphicsObject.h"

namespace Tavrel {
namespace DataModel {
namespace Testing {

class CTrackedIcon : public Graphics::I2DGraphics
{
public:
    explicit CTrackedIcon(int* deleted = nullptr) : m_deleted(deleted) {}
    ~CTrackedIcon() override
    {
        if (m_deleted != nullptr)
            ++*m_deleted;
    }

    void Draw(Graphics::IDrawSurface&) const override {}
    bool HitTest(const Core::C2DPoint&) const override { return false; }
    bool SetOpacity(double) override { return false; }
    Core::C2DSize GetSize() const override { return Core::C2DSize(); }
    Core::IEventProvider& GetSizeChangedEventProvider() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize&) override {}
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEventProvider() override { return m_invalidate; }
    bool IsTransparent() const override { return true; }

private:
    int* m_deleted;
    mutable Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

} // namespace Testing
} // namespace DataModel
} // namespace Tavrel
