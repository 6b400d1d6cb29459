#pragma once

// Test helpers for the model-bound widgets: synthetic mouse, wheel and key
// events for a widget's own targets, a gesture log of a parameter
// ("begin", "value:0.75", "end"), a curve that records where it was
// evaluated, and a cairo surface that records the path calls of a drawer in
// drawing coordinates.

#include <cairo.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/capture/CapturedParam.h"
#include "datamodel/tests/support/CaptureTestHelpers.h"
#include "graphics/CairoDrawSurface.h"
#include "gui/Events.h"
#include "gui/macos/NativeEvents.h"
#include "math/Function.h"

namespace Tavrel {
namespace DataModel {
namespace GUIWidgets {
namespace Testing {

// Modifier sets as bits of EModifierKey.
const unsigned kNoKeys = 0;
const unsigned kAlt = 1u << GUI::kModifierAlt;
const unsigned kShift = 1u << GUI::kModifierShift;
const unsigned kControl = 1u << GUI::kModifierControl;

class CMouse : public virtual GUI::IMouseEvent
{
public:
    CMouse(int x, int y, unsigned modifiers = kNoKeys) : m_position(x, y), m_modifiers(modifiers) {}
    GUI::INativeEvent& GetNativeEvent() const override { return m_native.GetNativeEvent(); }
    Core::C2DPoint GetPosition() const override { return m_position; }
    bool IsModifierDown(GUI::EModifierKey key) const override { return (m_modifiers >> key & 1u) != 0; }
    bool IsButtonDown(GUI::EMouseButton) const override { return true; }
    bool IsAnyButtonDown() const override { return true; }

private:
    Core::C2DPoint m_position;
    unsigned m_modifiers;
    GUI::Private::CDummyEvent m_native;
};

class CWheel : public virtual GUI::IMouseWheelEvent
{
public:
    explicit CWheel(int delta, unsigned modifiers = kNoKeys) : m_delta(delta), m_modifiers(modifiers) {}
    GUI::INativeEvent& GetNativeEvent() const override { return m_native.GetNativeEvent(); }
    int GetDelta() const override { return m_delta; }
    bool IsModifierDown(GUI::EModifierKey key) const override { return (m_modifiers >> key & 1u) != 0; }

private:
    int m_delta;
    unsigned m_modifiers;
    GUI::Private::CDummyEvent m_native;
};

class CKey : public virtual GUI::IKeyEvent
{
public:
    // A key with a code of its own.
    explicit CKey(EKeyCode code, unsigned modifiers = kNoKeys) : m_code(code), m_character(0), m_modifiers(modifiers)
    {
    }
    // A character key.
    explicit CKey(char character, unsigned modifiers = kNoKeys)
        : m_code(kKeyCharacter), m_character(character), m_modifiers(modifiers)
    {
    }
    GUI::INativeEvent& GetNativeEvent() const override { return m_native.GetNativeEvent(); }
    EKeyCode GetKeyCode() const override { return m_code; }
    signed char GetCharacter() const override { return m_character; }
    bool IsModifierDown(GUI::EModifierKey key) const override { return (m_modifiers >> key & 1u) != 0; }
    int GetRepeatCount() const override { return 1; }

private:
    EKeyCode m_code;
    signed char m_character;
    unsigned m_modifiers;
    GUI::Private::CDummyEvent m_native;
};

inline std::string Text(double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// "begin", "value:<v>" and "end" of the parameter, in order.
inline void WatchGesture(DataModel::Testing::CEventLog& log, Objects::CCaptureParam& param)
{
    log.Watch(param.GetBeginCaptureEvent(), "begin");
    log.Watch(param.GetValueChangedEvent(), "value", [&param] { return Text(param.GetValue()); });
    log.Watch(param.GetEndCaptureEvent(), "end");
}

// A function that appends every x it is evaluated at; its copies share the
// record. The value is the one given for the x, else x itself.
class CCountingFunction : public Math::IFunction
{
public:
    typedef double (*Shape)(double);

    explicit CCountingFunction(std::shared_ptr<std::vector<double>> record, Shape shape = nullptr)
        : m_record(std::move(record)), m_shape(shape)
    {
    }
    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return "counting test function"; }
    double Evaluate(double x) const override
    {
        m_record->push_back(x);
        return m_shape != nullptr ? m_shape(x) : x;
    }
    IFunction* Clone() const override { return new CCountingFunction(m_record, m_shape); }

private:
    std::shared_ptr<std::vector<double>> m_record;
    Shape m_shape;
};

// A cairo surface of the given size whose path calls are also written down
// in drawing coordinates: "M x y", "L x y", "close", "clear", "stroke",
// "fill".
class CPathRecordingSurface : public Graphics::CairoDrawSurface
{
public:
    CPathRecordingSurface(int width, int height) : CPathRecordingSurface(NewContext(width, height)) {}

    Graphics::IDrawPath& GetPath() override { return m_path; }
    void StrokePath() override
    {
        calls.push_back("stroke");
        CairoDrawSurface::StrokePath();
    }
    void FillPath() override
    {
        calls.push_back("fill");
        CairoDrawSurface::FillPath();
    }
    // Limits drawing to the device rectangle.
    void Clip(double x, double y, double width, double height)
    {
        CairoDrawSurface::GetPath().Rectangle(x, y, width, height);
        ClipWithPath();
        CairoDrawSurface::GetPath().Clear();
    }

    // The points of the "M" and "L" calls, in order.
    std::vector<std::pair<double, double>> Points() const { return m_points; }

    std::vector<std::string> calls;

private:
    class CPath : public Graphics::IDrawPath
    {
    public:
        CPath(CPathRecordingSurface& owner, Graphics::IDrawPath& inner) : m_owner(owner), m_inner(inner) {}
        void MoveTo(double x, double y) override
        {
            m_owner.Record("M", x, y);
            m_inner.MoveTo(x, y);
        }
        void LineTo(double x, double y) override
        {
            m_owner.Record("L", x, y);
            m_inner.LineTo(x, y);
        }
        void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override
        {
            m_inner.CurveTo(x1, y1, x2, y2, x3, y3);
        }
        void Arc(double xc, double yc, double r, double a1, double a2) override { m_inner.Arc(xc, yc, r, a1, a2); }
        void ArcNegative(double xc, double yc, double r, double a1, double a2) override
        {
            m_inner.ArcNegative(xc, yc, r, a1, a2);
        }
        void Rectangle(double x, double y, double w, double h) override { m_inner.Rectangle(x, y, w, h); }
        void RelMoveTo(double dx, double dy) override { m_inner.RelMoveTo(dx, dy); }
        void RelLineTo(double dx, double dy) override { m_inner.RelLineTo(dx, dy); }
        void RelCurveTo(double a, double b, double c, double d, double e, double f) override
        {
            m_inner.RelCurveTo(a, b, c, d, e, f);
        }
        void Text(const char* text) override { m_inner.Text(text); }
        void NewSubPath() override { m_inner.NewSubPath(); }
        void Close() override
        {
            m_owner.calls.push_back("close");
            m_inner.Close();
        }
        void Clear() override
        {
            m_owner.calls.push_back("clear");
            m_inner.Clear();
        }
        Graphics::CDrawBox GetExtents() override { return m_inner.GetExtents(); }

    private:
        CPathRecordingSurface& m_owner;
        Graphics::IDrawPath& m_inner;
    };

    explicit CPathRecordingSurface(std::shared_ptr<cairo_t> cr)
        : CairoDrawSurface(cr.get()), m_path(*this, CairoDrawSurface::GetPath())
    {
    }

    static std::shared_ptr<cairo_t> NewContext(int width, int height)
    {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        std::shared_ptr<cairo_t> cr(cairo_create(target), cairo_destroy);
        cairo_surface_destroy(target);
        return cr;
    }

    void Record(const char* kind, double x, double y)
    {
        std::ostringstream out;
        out << kind << " " << x << " " << y;
        calls.push_back(out.str());
        m_points.push_back({x, y});
    }

    CPath m_path;
    std::vector<std::pair<double, double>> m_points;
};

} // namespace Testing
} // namespace GUIWidgets
} // namespace DataModel
} // namespace Tavrel
