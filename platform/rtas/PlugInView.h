#pragma once

// The library's editor views. The host shows an instance's editor in a
// window of its own; the library asks the instance for a view object
// (CProcess::CreateView), keeps it while the editor is open and hands it
// the window's drawing port. A view has a rectangle (QuickDraw's, 16-bit,
// in the port's coordinates) and the port it is attached to.
//
// CCustomView is the view an instance fills itself: the library paints it
// by erasing its area with the background colour; a subclass replaces
// Paint to draw (or not) on its own. The stand-in keeps no pixels: it counts
// the erasures, which is what tells the two apart.
//
// Main thread only.

#include "platform/quickdraw/QuickDraw.h"

#include <cstdint>

class CPlugInView
{
public:
    CPlugInView();
    CPlugInView(const CPlugInView&) = delete;
    CPlugInView& operator=(const CPlugInView&) = delete;
    virtual ~CPlugInView();

    const Rect& GetRect() const { return m_rect; }
    void SetRect(const Rect& rect) { m_rect = rect; }
    GrafPtr GetPort() const { return m_port; }
    virtual void SetPort(GrafPtr port) { m_port = port; }
    // The host redraws the editor.
    virtual void Paint() {}

private:
    Rect m_rect;
    GrafPtr m_port;
};

class CCustomView : public CPlugInView
{
public:
    CCustomView();
    ~CCustomView() override;

    // Erases the view's area with the background colour.
    void Paint() override;
    int32_t GetErasedCount() const { return m_erased; }

private:
    int32_t m_erased;
};
