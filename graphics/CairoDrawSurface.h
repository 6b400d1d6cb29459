#pragma once

// The cairo draw surface: the one implementation of IDrawSurface and its
// companion interfaces, over a cairo context. Nearly every operation is one
// cairo call; rotation, text measuring, font selection, bitmap patterns,
// groups and the native objects handed out by name do more.
//
// Drawing state (source, transformation, clip, line settings, font and font
// options) lives in the cairo context and is saved and restored with it; the
// mask and the current path are not part of it.
//
// The surface keeps the nesting of saved states and groups: a RestoreState
// without a matching SaveState and a PopGroup without a matching PushGroup
// (in the order they were opened) do nothing, so that one unbalanced call
// cannot put the context into an error state that would make all later
// drawing vanish.
//
// One thread at a time; nothing is locked.

#include <vector>

#include <cairo.h>

#include "graphics/DrawSurface.h"
#include "graphics/Font.h"

namespace Tavrel {
namespace Graphics {

class CairoDrawSurface;

// The surface's current path.
class CairoPath : public virtual IDrawPath
{
public:
    explicit CairoPath(cairo_t* cr);
    ~CairoPath() override;

    CairoPath(const CairoPath&) = delete;
    CairoPath& operator=(const CairoPath&) = delete;

    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
    void Arc(double xc, double yc, double radius, double angle1, double angle2) override;
    void ArcNegative(double xc, double yc, double radius, double angle1, double angle2) override;
    void Rectangle(double x, double y, double width, double height) override;
    void RelMoveTo(double dx, double dy) override;
    void RelLineTo(double dx, double dy) override;
    void RelCurveTo(double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) override;
    void Text(const char* text) override;
    void NewSubPath() override;
    void Close() override;
    void Clear() override;
    CDrawBox GetExtents() override;

private:
    cairo_t* m_cr; // one reference of its own
};

class CairoDrawSurface : public virtual IDrawSurface,
                         public virtual IDrawSettings,
                         public virtual IDrawTransform,
                         public virtual IDrawClipping,
                         public virtual IDrawFont,
                         public virtual IDrawPatternFactory
{
public:
    // Takes references of its own on the context.
    explicit CairoDrawSurface(cairo_t* cr);
    ~CairoDrawSurface() override;

    CairoDrawSurface(const CairoDrawSurface&) = delete;
    CairoDrawSurface& operator=(const CairoDrawSurface&) = delete;

    // --- IDrawSurface
    void* GetObject(const char* name) override;
    const void* GetObject(const char* name) const override;
    IDrawSettings& GetSettings() override;
    IDrawPath& GetPath() override;
    IDrawPatternSelect& GetSource() override;
    IDrawPatternSelect& GetMask() override;
    IDrawTransform& GetTransform() override;
    IDrawClipping& GetClipping() override;
    IDrawFont& GetFont() override;
    IDrawPatternFactory& GetPatterns() override;
    void Paint() override;
    void PaintWithAlpha(double alpha) override;
    void PaintWithMask() override;
    void StrokePath() override;
    void FillPath() override;
    void ClipWithPath() override;
    void WriteText(const char* text) override;
    void SaveState() override;
    void RestoreState() override;
    void PushGroup() override;
    IDrawPattern* PopGroup() override;
    void ShowPage() override;
    void Flush() override;
    void NotifyTargetChanged() override;

    // --- IDrawSettings
    void SetAntialias(int antialias) override;
    void SetOperator(int op) override;
    void SetFillRule(int fillRule) override;
    void SetTolerance(double tolerance) override;
    void SetLineWidth(double width) override;
    void SetLineCap(int cap) override;
    void SetLineJoin(int join) override;
    void SetDash(const double* dashes, int count, double offset) override;

    // --- IDrawTransform
    void Translate(double x, double y) override;
    void Scale(double sx, double sy) override;
    void Rotate(double angle) override;

    // --- IDrawPatternFactory
    IDrawPattern* NewRGB(double r, double g, double b) override;
    IDrawPattern* NewRGBA(double r, double g, double b, double a) override;
    IDrawPattern* NewBitmap(const IBitmap& bitmap, double x, double y) override;
    IGradientDrawPattern* NewLinearGradient(double x0, double y0, double x1, double y1) override;
    IGradientDrawPattern* NewRadialGradient(double cx0, double cy0, double radius1, double cx1, double cy1,
                                            double radius2) override;

    // --- IDrawFont
    CDrawSize GetTextSize(const char* text, int mode) override;
    CDrawRect GetTextExtents(const char* text, int mode) override;
    void SelectFontFace(const char* family, FontSlant slant, FontWeight weight) override;
    void SetFontSize(double size) override;
    void SetNativeFont(void* font) override;
    void SetFont(IFont* font) override;

    // --- IDrawClipping
    CDrawRect GetClipExtents() override;
    void ResetClip() override;
    bool IsInClip(double x, double y) override;

    // The step SetNativeFont and SetFont share: sets the font antialiasing
    // from the description's quality (1 grey, 3 none, 0 and 2 subpixel,
    // others leave it), then selects the platform font at its point size
    // or, without one, the face of the description's family, italic flag
    // and weight (bold above 400), keeping the size. A platform font that
    // cairo cannot draw leaves the previous face.
    void ApplyFont(void* nativeFont, const IFontDescription& description);

    // The surface's context (no reference added); null after an adapted
    // surface gave it up.
    cairo_t* GetCairoContext() const { return m_cr; }

    // Replaces the mask: drops the surface's reference on the old one and
    // takes one on the new one (which may be null).
    void SetMaskPattern(cairo_pattern_t* pattern);

protected:
    // Gives up the surface's own reference on the context.
    void ReleaseContext();

private:
    class CairoSourcePatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoSourcePatternSelector(cairo_t* cr);
        ~CairoSourcePatternSelector() override;
        CairoSourcePatternSelector(const CairoSourcePatternSelector&) = delete;
        CairoSourcePatternSelector& operator=(const CairoSourcePatternSelector&) = delete;

        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        cairo_t* m_cr; // one reference of its own
    };

    class CairoMaskPatternSelector : public virtual IDrawPatternSelect
    {
    public:
        explicit CairoMaskPatternSelector(CairoDrawSurface* surface) : m_surface(surface) {}

        void SetRGB(double r, double g, double b) override;
        void SetRGBA(double r, double g, double b, double a) override;
        void SetBitmap(const IBitmap& bitmap, double x, double y, PatternExtend extend, PatternFilter filter) override;

    private:
        CairoDrawSurface* m_surface;
    };

    // Where a saved state or a group was opened, innermost last.
    enum class ELevel : unsigned char
    {
        kState,
        kGroup
    };

    // A new pattern object for a pattern that cairo made (null or in error:
    // null); the creation's reference is dropped in every case.
    IDrawPattern* WrapPattern(cairo_pattern_t* pattern);
    IGradientDrawPattern* WrapGradient(cairo_pattern_t* pattern);
    // The bitmap view of the target, made on first use.
    void* GetBitmapView() const;

    cairo_t* m_cr;
    CairoPath m_path;
    cairo_pattern_t* m_mask;
    mutable IBitmap* m_bitmapView;
    CairoMaskPatternSelector m_maskSelector;
    CairoSourcePatternSelector m_sourceSelector;
    std::vector<ELevel> m_levels;
};

} // namespace Graphics
} // namespace Tavrel

// Patterns made by a surface; they refer to it and must not outlive it.
class CairoPattern : public virtual Tavrel::Graphics::IDrawPattern
{
public:
    // Takes a reference of its own on the pattern.
    CairoPattern(Tavrel::Graphics::CairoDrawSurface* surface, cairo_pattern_t* pattern);
    ~CairoPattern() override;

    CairoPattern(const CairoPattern&) = delete;
    CairoPattern& operator=(const CairoPattern&) = delete;

    void SelectAsSource() override;
    void SelectAsMask() override;
    void SetExtend(Tavrel::Graphics::PatternExtend extend) override;
    void SetFilter(Tavrel::Graphics::PatternFilter filter) override;

protected:
    Tavrel::Graphics::CairoDrawSurface* m_surface;
    cairo_pattern_t* m_pattern;
};

class CairoGradientPattern : public CairoPattern, public virtual Tavrel::Graphics::IGradientDrawPattern
{
public:
    using CairoPattern::CairoPattern;

    void AddColorStopRGB(double offset, double r, double g, double b) override;
    void AddColorStopRGBA(double offset, double r, double g, double b, double a) override;
};
