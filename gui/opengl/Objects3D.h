#pragma once

// Trees of 3-D objects drawn with OpenGL 1.1 in immediate mode inside a 3-D
// view (gui/opengl/OpenGLWidget.h).
//
// Every object has a visibility, an opacity, a position (a translation of
// itself and its children), owned children and a changed event that asks
// the view to redraw. A change anywhere in a visible branch reaches the
// root; a hidden branch neither draws nor notifies its parent.
//
// The drawing objects draw inside the unit cube: each coordinate is a
// normalised position 0..1 given by the value-to-position mappings of the
// data model, so parameter ranges, response curves, zoom and reversal apply
// in 3-D as in 2-D displays.

#include <vector>

#include "datamodel/controls/CurveViewer.h"
#include "datamodel/controls/ParamPositionMapping.h"
#include "foundation/core/Color.h"
#include "foundation/core/Command.h"
#include "foundation/core/EventProvider.h"
#include "graphics/HSVColorRange.h"

namespace Tavrel {
namespace GUI {
namespace OpenGL {

struct C3DPosition
{
    float x;
    float y;
    float z;
};

class I3DObject
{
public:
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetPosition(const C3DPosition& position) = 0;
    // Draws the object and its visible children, with a context current.
    virtual void Render() = 0;
    // The object takes over the child.
    virtual void AddChild(I3DObject* child) = 0;
    virtual Core::CEventProvider& GetChangedEventProvider() = 0;
    virtual ~I3DObject() = default;
};

class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    // Disconnects from every child, deletes the children.
    ~C3DObjectBase() override;
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;

    // A change is stored and notified.
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    // A change is stored, and notified when the object is visible.
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    // Stored and notified, visible or not.
    void SetPosition(const C3DPosition& position) override;
    const C3DPosition& GetPosition() const { return m_position; }
    // Push, translate by the position, Draw, Render each visible child, pop.
    void Render() override;
    // Null is ignored.
    void AddChild(I3DObject* child) override;
    Core::CEventProvider& GetChangedEventProvider() override { return m_changed; }
    // The children, in the order they were added.
    const std::vector<I3DObject*>& GetChildren() const { return m_children; }

    // Draws the object itself in the current model-view matrix.
    virtual void Draw() = 0;

protected:
    // Notifies the changed event when the object is visible: what setters
    // of the drawing objects call, and what a child's change runs.
    void NotifyIfVisible();
    Core::TCommand<C3DObjectBase> m_refresh;

private:
    float m_opacity;
    bool m_visible;
    C3DPosition m_position;
    Core::CEventProvider m_changed;
    std::vector<I3DObject*> m_children; // owned
};

// Only groups its children.
class C3DCompositeObject : public C3DObjectBase
{
public:
    void Draw() override {}
};

} // namespace OpenGL
} // namespace GUI

namespace DataModel {
namespace GUIWidgets {

// Three planes of lines through the default point of three axes.
class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DGrid(const Objects::IConstParamInfo& x, const Objects::IConstParamInfo& y, const Objects::IConstParamInfo& z);
    ~C3DGrid() override;

    void Draw() override;
    void SetColor(const Graphics::CColor& color);
    const Graphics::CColor& GetColor() const { return m_color; }
    Controls::CParamViewerConfig& GetConfig(int axis) { return *m_axes[axis]; }

private:
    Controls::CParamViewerConfig* m_axes[3]; // owned
    Graphics::CColor m_color;
};

enum E3DDrawStyle
{
    k3DDrawPoints = 0,
    k3DDrawWireframe = 1,
    k3DDrawFilled = 2
};

// A height field z = f(x, y) of a surface, coloured by height.
class C3DColorSurface : public GUI::OpenGL::C3DObjectBase
{
public:
    explicit C3DColorSurface(const IConstCaptureSurface& surface);
    ~C3DColorSurface() override;

    void Draw() override;
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    void SetDrawStyle(int style);
    int GetDrawStyle() const { return m_drawStyle; }
    Controls::CSurfaceViewer& GetViewer() { return m_viewer; }

private:
    struct CSample
    {
        double height;
        double rgb[3];
    };
    void Sample(double px, double py, CSample& sample) const;

    Controls::CSurfaceViewer m_viewer;
    Graphics::CColor m_low;
    Graphics::CColor m_high;
    Graphics::CHSVColorRange m_range;
    int m_drawStyle;
    std::vector<double> m_heights;
    std::vector<CSample> m_column;
};

// A curve in space: x from curve A, y from curve B, z their mean input.
class C3DXYZCurves : public GUI::OpenGL::C3DObjectBase
{
public:
    C3DXYZCurves(const IConstCaptureCurve& a, const IConstCaptureCurve& b);
    ~C3DXYZCurves() override;

    void Draw() override;
    void SetColor(const Graphics::CColor& color);
    void SetPointsCount(int count);
    int GetPointsCount() const { return m_pointsCount; }
    Controls::CCurveViewer& GetViewer(int which) { return which == 0 ? m_a : m_b; }

private:
    Controls::CCurveViewer m_a;
    Controls::CCurveViewer m_b;
    Graphics::CColor m_color;
    int m_pointsCount;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
